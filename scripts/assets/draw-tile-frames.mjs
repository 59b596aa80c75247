// Draws the home page's tile animations in Debian's Chromium: for each pack type 24 frames of
// 128 × 128 pixels, from the tile at rest (frame 0) to the tile chosen (frame 23). Writes them to
// ui/public/gif/<family>/<family>_NN.png. Run from the repository root after `npm ci` in ui/:
//   node scripts/assets/draw-tile-frames.mjs
import { createRequire } from "node:module";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const { chromium } = createRequire(path.join(root, "ui/package.json"))("playwright-core");

// Runs in the page. Every picture is drawn on a 16 × 16 grid of 8-pixel blocks; t runs from 0 to 1.
function drawFrames() {
  const SIZE = 128;
  const CELL = 8;
  const ease = (t) => t * t * (3 - 2 * t);

  function frame(paint, t) {
    const canvas = document.createElement("canvas");
    canvas.width = SIZE;
    canvas.height = SIZE;
    const g = canvas.getContext("2d");
    g.imageSmoothingEnabled = false;
    const block = (x, y, color, w = 1, h = 1) => {
      g.fillStyle = color;
      g.fillRect(Math.round(x * CELL), Math.round(y * CELL), Math.round(w * CELL), Math.round(h * CELL));
    };
    g.fillStyle = "#0c1624";
    g.fillRect(0, 0, SIZE, SIZE);
    paint(block, t, g);
    return canvas.toDataURL("image/png");
  }

  // A blocky character whose arm rises into a wave; a skin swatch fills in beside it.
  function skinPack(block, t) {
    const lift = Math.round(ease(t) * 4);
    block(6, 2, "#c68c53", 4, 4);
    block(7, 3, "#2b1d0e", 1, 1);
    block(9, 3, "#2b1d0e", 1, 1);
    block(6, 2, "#4b2e14", 4, 1);
    block(6, 6, "#87be84", 4, 5);
    block(4, 6, "#87be84", 2, 4);
    block(10, 6 - lift, "#87be84", 2, 4);
    block(10, 10 - lift, "#c68c53", 2, 1);
    block(4, 10, "#c68c53", 2, 1);
    block(6, 11, "#3e4e91", 2, 4);
    block(8, 11, "#3e4e91", 2, 4);
    const filled = Math.round(ease(t) * 3);
    for (let i = 0; i < 3; i++) block(13, 11 + i, i < filled ? ["#c71b77", "#dfae25", "#40b4d2"][i] : "#35383e", 2, 1);
  }

  // A grass island under a sun that rises; a tree grows on it.
  function world(block, t) {
    const sunY = 9 - ease(t) * 7;
    block(11, sunY, "#dfae25", 3, 3);
    block(2, 10, "#5a9e3a", 12, 2);
    block(3, 12, "#6b4a2b", 10, 2);
    block(5, 14, "#7d7d7d", 6, 1);
    const trunk = Math.round(ease(t) * 3);
    if (trunk > 0) block(5, 10 - trunk, "#6b4a2b", 1, trunk);
    if (t > 0.6) block(4, 10 - trunk - 2, "#2f7d32", 3, 2);
    block(9, 9, "#ffa5c2", 1, 1);
  }

  // A globe that turns: bands of land slide across it.
  function dynamicWorld(block, t) {
    block(3, 3, "#7463e3", 10, 10);
    block(2, 5, "#7463e3", 12, 6);
    block(5, 2, "#7463e3", 6, 12);
    const shift = Math.round(t * 10);
    for (const [x, y, w] of [[1, 4, 3], [6, 7, 4], [0, 10, 3], [8, 3, 2]]) {
      for (let i = 0; i < w; i++) {
        const cx = 2 + ((x + i + shift) % 12);
        if (cx >= 3 && cx <= 12) block(cx, y, "#3f7d3a");
      }
    }
    if (t > 0.5) block(12, 1, "#dfae25", 2, 2);
  }

  // A block painted stripe by stripe by a brush.
  function texturePack(block, t) {
    block(3, 4, "#35383e", 8, 8);
    const stripes = Math.round(ease(t) * 8);
    const colors = ["#fdd37b", "#f5b942", "#fdd37b", "#e89a2e", "#fdd37b", "#f5b942", "#fdd37b", "#e89a2e"];
    for (let i = 0; i < stripes; i++) block(3, 4 + i, colors[i], 8, 1);
    const brushY = 4 + Math.min(stripes, 7);
    block(12, brushY - 3, "#6b4a2b", 1, 3);
    block(11, brushY, "#c71b77", 2, 1);
  }

  // Three pieces (a skin, a block, a swatch) sliding together into one stack.
  function mashup(block, t) {
    const d = Math.round((1 - ease(t)) * 4);
    block(2 - d, 3, "#87be84", 4, 4);
    block(10 + d, 3, "#fdd37b", 4, 4);
    block(6, 9 + d, "#ffa5c2", 4, 4);
    if (t > 0.8) block(6, 7, "#3eafcd", 4, 2);
  }

  // A puzzle piece that turns into place over its socket.
  function addOn(block, t) {
    block(3, 9, "#35383e", 10, 5);
    block(7, 8, "#35383e", 2, 1);
    const drop = Math.round((1 - ease(t)) * 6);
    block(4, 3 - drop, "#3eafcd", 8, 5);
    block(7, 8 - drop, "#3eafcd", 2, 1);
    block(11, 4 - drop, "#3eafcd", 2, 2);
    if (t > 0.9) block(4, 9, "#2a64b0", 8, 1);
  }

  const families = { skin_pack: skinPack, world_icon: world, dynamic_world: dynamicWorld, texture_pack: texturePack, mashup, add_on: addOn };
  return Object.fromEntries(
    Object.entries(families).map(([family, paint]) => [family, Array.from({ length: 24 }, (_, i) => frame(paint, i / 23))]),
  );
}

const browser = await chromium.launch({ executablePath: process.env.CHROMIUM_PATH || "/usr/bin/chromium", args: ["--no-sandbox"] });
try {
  const page = await browser.newPage();
  const families = await page.evaluate(drawFrames);
  for (const [family, frames] of Object.entries(families)) {
    const folder = path.join(root, "ui/public/gif", family);
    mkdirSync(folder, { recursive: true });
    frames.forEach((dataUrl, index) => {
      const name = `${family}_${String(index).padStart(2, "0")}.png`;
      writeFileSync(path.join(folder, name), Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64"));
    });
    console.log(`ui/public/gif/${family}: ${frames.length} frames`);
  }
} finally {
  await browser.close();
}
