// The four skin masks (drawn by scripts/skin-art/draw-skin-images.mjs into public/skin-masks/):
// opaque where the model maps a face onto the skin texture, transparent elsewhere.

interface LoadedMasks {
  slim64: HTMLImageElement;
  slim128: HTMLImageElement;
  classic64: HTMLImageElement;
  classic128: HTMLImageElement;
}

let masks: LoadedMasks | null = null;

function maskImage(name: string): HTMLImageElement {
  const image = new Image();
  image.src = `/skin-masks/${name}.png`;
  return image;
}

/** Starts loading the four masks once per page; nothing waits for them. */
export function loadMasks(): void {
  if (masks) return;
  masks = {
    slim64: maskImage("alex_x64"),
    slim128: maskImage("alex_x128"),
    classic64: maskImage("steve_x64"),
    classic128: maskImage("steve_x128"),
  };
}

function isUsable(image: HTMLImageElement | undefined): image is HTMLImageElement {
  return image !== undefined && image.complete && image.naturalWidth > 0;
}

export type SkinImage = CanvasImageSource & { width: number; height: number };

function hasSize(image: unknown): image is SkinImage {
  const candidate = image as { width?: unknown; height?: unknown } | null | undefined;
  return typeof candidate?.width === "number" && typeof candidate.height === "number";
}

function emptyCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

/**
 * Makes a skin texture transparent wherever its model maps no face. The mask is chosen by the
 * caller's flags; a texture larger than 128 pixels gets the 128 mask enlarged to its own size, so
 * that high-resolution skins keep their layout. Never fails: without a usable mask the texture
 * comes back unmasked.
 */
export function cleanUnusedPixels(image: SkinImage | null | undefined, slim: boolean, is64: boolean): HTMLCanvasElement {
  const width = hasSize(image) ? image.width : 64;
  const height = hasSize(image) ? image.height : 64;
  try {
    if (!hasSize(image)) {
      console.warn("Invalid image object for cleanUnusedPixels");
      return emptyCanvas(width, height);
    }
    const canvas = emptyCanvas(width, height);
    const context = canvas.getContext("2d", { willReadFrequently: true });
    if (!context) {
      console.warn("Unable to get canvas context in cleanUnusedPixels");
      return canvas;
    }
    try {
      context.drawImage(image, 0, 0);
    } catch (error) {
      console.error("Error drawing image to canvas in cleanUnusedPixels:", error);
      return canvas;
    }
    const mask = masks?.[`${slim ? "slim" : "classic"}${is64 ? "64" : "128"}`];
    if (!isUsable(mask)) {
      console.warn("Invalid mask for cleanUnusedPixels, returning original image canvas");
      return canvas;
    }
    const enlarged = !is64 && width > mask.naturalWidth && width === height;
    const maskWidth = enlarged ? width : mask.naturalWidth;
    const maskHeight = enlarged ? height : mask.naturalHeight;
    const maskCanvas = emptyCanvas(maskWidth, maskHeight);
    const maskContext = maskCanvas.getContext("2d", { willReadFrequently: true });
    if (!maskContext) {
      console.warn("Unable to get mask canvas context");
      return canvas;
    }
    try {
      maskContext.imageSmoothingEnabled = false;
      maskContext.drawImage(mask, 0, 0, maskWidth, maskHeight);
    } catch (error) {
      console.error("Error drawing mask to canvas:", error);
      return canvas;
    }
    try {
      const pixels = context.getImageData(0, 0, width, height);
      const maskPixels = maskContext.getImageData(0, 0, maskWidth, maskHeight).data;
      const data = pixels.data;
      // Pixels are matched by their index in row order, as the mask and the texture share a layout.
      for (let alpha = 3; alpha < data.length; alpha += 4) {
        if (alpha >= maskPixels.length || maskPixels[alpha] === 0) data[alpha] = 0;
      }
      context.putImageData(pixels, 0, 0);
    } catch (error) {
      console.error("Error in cleanUnusedPixels processing:", error);
    }
    return canvas;
  } catch (error) {
    console.error("Error in cleanUnusedPixels:", error);
    return emptyCanvas(width, height);
  }
}
