import { LogManager } from "@/diagnostics";

/**
 * Decodes an image file into an image element whose `src` is a new object URL of the file.
 * The URL belongs to the caller (it becomes the art's display address), except when the file does
 * not decode: nobody could own it then, so it is released here.
 */
export function loadImage(file: Blob): Promise<HTMLImageElement> {
  void LogManager.debug("[DEBUG] [loadImage] → Processing image for production");
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => {
      void LogManager.debug("[DEBUG] [loadImage] → Image loaded for production");
      resolve(image);
    };
    image.onerror = (event) => {
      void LogManager.error("[DEBUG] [loadImage] → Image failed to load for production", event);
      URL.revokeObjectURL(image.src);
      const name = file instanceof File ? ` ${file.name}` : "";
      reject(new Error(`Failed to load image${name}`));
    };
    image.src = URL.createObjectURL(file);
  });
}
