// Canvas helpers shared by the converters.

/** Decodes a file into an image element through an object URL that is released once decoded. */
export function decodeImage(file: Blob): Promise<HTMLImageElement> {
  const url = URL.createObjectURL(file);
  return decodeUrl(url).finally(() => URL.revokeObjectURL(url));
}

/** Loads an address into an image element. */
export function decodeUrl(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error("Failed to load image"));
    image.src = url;
  });
}

/** A canvas of exactly width x height with the image stretched onto it, or null without a drawing surface. */
export function drawOnCanvas(image: CanvasImageSource, width: number, height: number): HTMLCanvasElement | null {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (!context) return null;
  context.drawImage(image, 0, 0, width, height);
  return canvas;
}

export function canvasToBlob(canvas: HTMLCanvasElement, type: string, quality?: number): Promise<Blob | null> {
  return new Promise((resolve) => canvas.toBlob(resolve, type, quality));
}

/** The name with its last extension (a final "." and what follows) replaced, or the extension added. */
export function replaceExtension(name: string, extension: string): string {
  const dot = name.lastIndexOf(".");
  return (dot === -1 ? name : name.slice(0, dot)) + extension;
}

export function nameOf(file: Blob): string {
  return file instanceof File ? file.name : "";
}
