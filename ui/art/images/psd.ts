import { canvasToBlob, nameOf } from "./canvas";

/**
 * The flattened composite of a Photoshop document as a JPEG file named with ".jpg" for ".psd".
 * Only the composite is used, so layer pixels and the thumbnail are never decoded. The reader is loaded
 * on first use, so pages that never see a PSD do not carry it.
 */
export async function convertPsdToJpeg(file: Blob, quality = 0.9): Promise<File> {
  const { readPsd } = await import("ag-psd");
  const psd = readPsd(await file.arrayBuffer(), { skipLayerImageData: true, skipThumbnail: true });
  if (!psd.canvas) throw new Error("Failed to create canvas from PSD file.");
  const blob = await canvasToBlob(psd.canvas, "image/jpeg", quality);
  if (!blob) throw new Error("Failed to create blob from canvas.");
  return new File([blob], nameOf(file).replace(/\.psd$/i, ".jpg"), { type: "image/jpeg" });
}
