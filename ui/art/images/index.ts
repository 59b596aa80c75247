// The image functions the store uses, with the forms that work on an image already decoded. (The art
// area's index also carries its components and the Photoshop reader.)
export { loadImage } from "./load-image";
export { asJpeg, convertToJpg, convertToPng, downscaleImage, jpegOfImage, pngOfImage, redrawArt } from "./convert";
export { dataURLToArrayBuffer } from "./data-url";
export { replaceExtension } from "./canvas";
