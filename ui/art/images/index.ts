// The image functions alone, for the store (the art area's index also carries its components), with
// the forms that work on an image already decoded.
export { loadImage } from "./load-image";
export { convertToJpg, convertToPng, downscaleImage, jpegOfImage, pngOfImage, redrawArt } from "./convert";
export { convertPsdToJpeg } from "./psd";
export { dataURLToArrayBuffer } from "./data-url";
export { replaceExtension } from "./canvas";
