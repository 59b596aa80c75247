// The image functions alone, for the store (the art area's index also carries its components), with
// the forms that work on an image already decoded. The Photoshop reader is left out: the store loads
// "./psd" when a document comes, so that the first page never carries it.
export { loadImage } from "./load-image";
export { convertToJpg, convertToPng, downscaleImage, jpegOfImage, pngOfImage, redrawArt } from "./convert";
export { dataURLToArrayBuffer } from "./data-url";
export { replaceExtension } from "./canvas";
