// Draws the skin images of the web UI:
//   public/skin-masks/{steve,alex}_x{64,128}.png   the four masks (classic and slim, 64 and 128)
//   public/skins/{steve,alex}_skin.png              the two default skins (palette PNGs)
//   art/skins/skin-previews.json                    their 8 x 8 previews as data URLs
// Run from the web UI folder: node scripts/skin-art/draw-skin-images.mjs
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { previewPixels, skinPixels, toPalette } from "./default-skins.mjs";
import { maskPixels } from "./masks.mjs";
import { encodeIndexed, encodeRgba } from "./png.mjs";

const ui = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

function write(relative, bytes) {
  const file = path.join(ui, relative);
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, bytes);
  console.log(`wrote ${relative}`);
}

for (const [name, model] of [
  ["steve", "classic"],
  ["alex", "slim"],
]) {
  for (const size of [64, 128]) write(`public/skin-masks/${name}_x${size}.png`, encodeRgba(size, size, maskPixels(model, size)));
}

const previews = {};
for (const name of ["steve", "alex"]) {
  const pixels = skinPixels(name);
  const { palette, indices } = toPalette(pixels);
  write(`public/skins/${name}_skin.png`, encodeIndexed(64, 64, palette, indices));
  previews[name] = `data:image/png;base64,${encodeRgba(8, 8, previewPixels(pixels)).toString("base64")}`;
}
write("art/skins/skin-previews.json", JSON.stringify(previews, null, 2) + "\n");
