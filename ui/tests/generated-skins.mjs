// Skin images made by the tests: our two default characters (classic and slim) with their clothes
// turned to another hue, at 64 × 64 or twice that; any other size is a plain block image.
import { skinPixels } from "../scripts/skin-art/default-skins.mjs";
import { encodeRgba } from "../scripts/skin-art/png.mjs";

/** Turns an RGB colour `degrees` around the colour wheel (keeping its lightness and saturation). */
function turned([r, g, b, a], degrees) {
  const max = Math.max(r, g, b);
  const min = Math.min(r, g, b);
  const light = (max + min) / 510;
  const chroma = (max - min) / 255;
  if (chroma === 0) return [r, g, b, a];
  let hue = max === r ? ((g - b) / 255 / chroma) % 6 : max === g ? (b - r) / 255 / chroma + 2 : (r - g) / 255 / chroma + 4;
  hue = ((((hue * 60 + degrees) % 360) + 360) % 360) / 60;
  const x = chroma * (1 - Math.abs((hue % 2) - 1));
  const [r1, g1, b1] = hue < 1 ? [chroma, x, 0] : hue < 2 ? [x, chroma, 0] : hue < 3 ? [0, chroma, x] : hue < 4 ? [0, x, chroma] : hue < 5 ? [x, 0, chroma] : [chroma, 0, x];
  const m = light - chroma / 2;
  return [r1, g1, b1].map((channel) => Math.round(Math.min(1, Math.max(0, channel + m)) * 255)).concat(a);
}

/** A PNG skin `size` wide and `height` high; `hue` turns the clothes, `slim` takes the slim character. */
export function generatedSkin({ size = 64, height = size, hue = 0, slim = false } = {}) {
  const pixels = Buffer.alloc(size * height * 4);
  if (height !== size || size % 64 !== 0) {
    pixels.fill(200);
    return encodeRgba(size, height, pixels);
  }
  const base = skinPixels(slim ? "alex" : "steve");
  const scale = size / 64;
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      const from = (Math.floor(y / scale) * 64 + Math.floor(x / scale)) * 4;
      const rgba = Array.from(base.subarray(from, from + 4));
      // The head keeps its face and hair; the body, arms and legs change clothes.
      pixels.set(y / scale >= 16 ? turned(rgba, hue) : rgba, (y * size + x) * 4);
    }
  }
  return encodeRgba(size, height, pixels);
}
