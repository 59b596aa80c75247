/**
 * Art and images.
 *
 * Image work (all drawing on canvases of the web view):
 *   loadImage(file)                         image element whose src is a new object URL the caller owns
 *   downscaleImage(art, width, height, type?)  new Art drawn stretched at that size, data URL display
 *   convertToJpg(file, name?)               JPEG of quality 0.9 named <base>.jpg (or name)
 *   convertToPng(file)                      PNG named <base>.png
 *   convertPsdToJpeg(file, quality = 0.9)   the flattened composite of a Photoshop document as <base>.jpg
 *   dataURLToArrayBuffer(dataUrl)           the bytes of a base64 data URL
 *
 * Skins:
 *   STEVE_SKIN, ALEX_SKIN                   the frozen built-in skins (classic, slim)
 *   skinSteveImage, skinAlexImage           their 64 x 64 textures {src, width, height, blur...}
 *   loadMasks()                             starts loading the four skin masks, once per page
 *   cleanUnusedPixels(image, slim, is64)    canvas with the pixels no face uses made transparent
 *   detectSkinType(subject, is64)           "Steve", "Alex" or "Unknown"
 *   getSkinResolution(file, path)           "64x64" ... "1024x1024" from the header, or null
 *
 * Components:
 *   DropZone                                the image input: drop files on it or click it to choose them;
 *                                           Photoshop documents arrive flattened as JPEG files
 *   ArtStepPage                             the art step page
 */
export { loadImage } from "./images/load-image";
export { convertToJpg, convertToPng, downscaleImage } from "./images/convert";
export { convertPsdToJpeg } from "./images/psd";
export { dataURLToArrayBuffer } from "./images/data-url";
export { STEVE_SKIN, ALEX_SKIN, skinSteveImage, skinAlexImage, type StaticImage } from "./skins/default-skins";
export { loadMasks, cleanUnusedPixels, type SkinImage } from "./skins/masks";
export { detectSkinType, type SkinType } from "./skins/skin-type";
export { getSkinResolution, type SkinResolution } from "./skins/skin-resolution";
export { DropZone, type DropZoneProps } from "./drop-zone/drop-zone";
export { ArtStepPage } from "./page/art-step-page";
