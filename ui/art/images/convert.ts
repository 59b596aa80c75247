import { LogManager } from "@/diagnostics";
import type { Art } from "@/store/model/types";
import { canvasToBlob, decodeImage, decodeUrl, drawOnCanvas, nameOf, replaceExtension } from "./canvas";
import { dataURLToArrayBuffer } from "./data-url";

const JPEG_QUALITY = 0.9;

async function decodeForConversion(file: Blob): Promise<HTMLImageElement> {
  try {
    return await decodeImage(file);
  } catch {
    throw new Error("Failed to load image");
  }
}

/** A decoded image encoded at its own size as a JPEG of quality 0.9. */
export async function jpegOfImage(image: HTMLImageElement, name: string): Promise<File> {
  const canvas = drawOnCanvas(image, image.naturalWidth, image.naturalHeight);
  const blob = canvas && (await canvasToBlob(canvas, "image/jpeg", JPEG_QUALITY));
  if (!blob) throw new Error("Failed to convert image to JPEG");
  return new File([blob], name, { type: "image/jpeg" });
}

/** A decoded image encoded at its own size as a PNG. */
export async function pngOfImage(image: HTMLImageElement, name: string): Promise<File> {
  const canvas = drawOnCanvas(image, image.naturalWidth, image.naturalHeight);
  if (!canvas) {
    void LogManager.error("[DEBUG] [convertToPng] → Failed to get canvas 2D context");
    throw new Error("Failed to convert image to PNG");
  }
  const blob = await canvasToBlob(canvas, "image/png");
  if (!blob) {
    void LogManager.error("[DEBUG] [convertToPng] → Conversion to PNG failed");
    throw new Error("Conversion to PNG failed");
  }
  return new File([blob], name, { type: "image/png" });
}

/** The image re-encoded as a JPEG of quality 0.9, named `name` or after the file with ".jpg". */
export async function convertToJpg(file: Blob, name?: string): Promise<File> {
  return jpegOfImage(await decodeForConversion(file), name ?? replaceExtension(nameOf(file), ".jpg"));
}

const isJpeg = (bytes: Uint8Array) => bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff;

/**
 * A file that goes out under a JPEG name, with its bytes: unchanged when they are JPEG already, else the image
 * re-encoded (an upper-case ".PNG" or a PNG named ".jpg" is held as it came).
 */
export async function asJpeg(file: Blob, name: string): Promise<{ file: Blob; bytes: Uint8Array }> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (isJpeg(bytes)) return { file, bytes };
  const jpeg = await convertToJpg(file, name);
  return { file: jpeg, bytes: new Uint8Array(await jpeg.arrayBuffer()) };
}

/** The image re-encoded as a PNG, named after the file with ".png". */
export async function convertToPng(file: Blob): Promise<File> {
  return pngOfImage(await decodeForConversion(file), replaceExtension(nameOf(file), ".png"));
}

/**
 * A new art drawn from a decoded image of `source` stretched to exactly width x height, in the given
 * image type (else the type of the source's file) at quality 1. Its display address is a data URL.
 */
export function redrawArt(image: CanvasImageSource, source: Art, width: number, height: number, type?: string): Art {
  const file = source.file instanceof Blob ? source.file : null;
  const imageType = type ?? (file?.type || "image/png");
  const canvas = drawOnCanvas(image, width, height);
  if (!canvas) throw new Error("Failed to create thumbnail");
  const dataUrl = canvas.toDataURL(imageType, 1);
  const drawn = new File([dataURLToArrayBuffer(dataUrl)], file ? nameOf(file) : "", { type: imageType });
  return { url_blob_path: dataUrl, file: drawn, path: source.path, virtual_path: "" };
}

/** A new art drawn from the art's display image at exactly width x height (see `redrawArt`). */
export async function downscaleImage(art: Art, width: number, height: number, type?: string): Promise<Art> {
  return redrawArt(await decodeUrl(art.url_blob_path), art, width, height, type);
}
