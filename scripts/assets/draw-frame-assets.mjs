// Draws the frame's images in Debian's Chromium (a canvas per image) and writes them into the
// repository: the favicon, the page's icon and the placeholder partner art and logo. Run from the
// repository root after `npm ci` in ui/:
//   node scripts/assets/draw-frame-assets.mjs
import { createRequire } from "node:module";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const { chromium } = createRequire(path.join(root, "ui/package.json"))("playwright-core");

// Runs in the page: each drawing answers a data URL.
function drawings() {
  function canvas(width, height) {
    const c = document.createElement("canvas");
    c.width = width;
    c.height = height;
    return [c, c.getContext("2d")];
  }
  // The application's icon: a white package box on a dark-blue tile with round corners.
  function icon(size) {
    const [c, g] = canvas(size, size);
    const s = size;
    g.fillStyle = "#1d3a8a";
    g.beginPath();
    g.roundRect(0, 0, s, s, s * 0.2);
    g.fill();
    g.fillStyle = "#ffffff";
    const box = (x0, y0, x1, y1) => g.fillRect(s * x0, s * y0, s * (x1 - x0), s * (y1 - y0));
    box(0.22, 0.25, 0.78, 0.32);
    box(0.22, 0.71, 0.78, 0.78);
    box(0.22, 0.25, 0.29, 0.78);
    box(0.71, 0.25, 0.78, 0.78);
    box(0.22, 0.4, 0.78, 0.46);
    box(0.46, 0.25, 0.54, 0.46);
    return c.toDataURL("image/png");
  }
  function partnerArt(name, from, to, accent) {
    const [c, g] = canvas(1920, 1080);
    const sky = g.createLinearGradient(0, 0, 1920, 1080);
    sky.addColorStop(0, from);
    sky.addColorStop(1, to);
    g.fillStyle = sky;
    g.fillRect(0, 0, 1920, 1080);
    // Blocky hills, the look of the content this art stands beside.
    for (let x = 0; x < 1920; x += 80) {
      const h = 260 + Math.round(120 * Math.sin(x / 230) + 60 * Math.sin(x / 71));
      g.fillStyle = "#3f7d3a";
      g.fillRect(x, 1080 - h, 80, 40);
      g.fillStyle = "#6b4a2b";
      g.fillRect(x, 1080 - h + 40, 80, h - 40);
    }
    g.fillStyle = accent;
    g.fillRect(660, 380, 600, 220);
    g.strokeStyle = "#0c1624";
    g.lineWidth = 12;
    g.strokeRect(660, 380, 600, 220);
    g.fillStyle = "#ffffff";
    g.font = "bold 96px sans-serif";
    g.textAlign = "center";
    g.textBaseline = "middle";
    g.fillText(name, 960, 490);
    return c.toDataURL("image/jpeg", 0.9);
  }
  function logo() {
    const [c, g] = canvas(1024, 512);
    g.fillStyle = "#c71b77";
    g.beginPath();
    g.roundRect(40, 56, 400, 400, 48);
    g.fill();
    g.fillStyle = "#ffffff";
    g.font = "bold 300px sans-serif";
    g.textAlign = "center";
    g.textBaseline = "middle";
    g.fillText("B", 240, 270);
    g.fillStyle = "#24326a";
    g.font = "bold 120px sans-serif";
    g.textAlign = "left";
    g.fillText("Brisolet", 480, 260);
    return c.toDataURL("image/png");
  }
  return {
    icons: Object.fromEntries([256, 512].map((size) => [size, icon(size)])),
    brisoletArt: partnerArt("BRISOLET", "#40b4d2", "#2a64b0", "#c71b77"),
    veltraneArt: partnerArt("VELTRANE", "#7463e3", "#24326a", "#dfae25"),
    logo: logo(),
  };
}

const bytesOf = (dataUrl) => Buffer.from(dataUrl.slice(dataUrl.indexOf(",") + 1), "base64");

// An ICO file of PNG images (Windows Vista and later read them).
function ico(pngs) {
  const header = Buffer.alloc(6);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(pngs.length, 4);
  let offset = 6 + 16 * pngs.length;
  const entries = pngs.map(([size, png]) => {
    const entry = Buffer.alloc(16);
    entry.writeUInt8(size >= 256 ? 0 : size, 0);
    entry.writeUInt8(size >= 256 ? 0 : size, 1);
    entry.writeUInt16LE(1, 4);
    entry.writeUInt16LE(32, 6);
    entry.writeUInt32LE(png.length, 8);
    entry.writeUInt32LE(offset, 12);
    offset += png.length;
    return entry;
  });
  return Buffer.concat([header, ...entries, ...pngs.map(([, png]) => png)]);
}

function write(relative, bytes) {
  const file = path.join(root, relative);
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, bytes);
  console.log(`${relative} (${bytes.length} bytes)`);
}

const browser = await chromium.launch({ executablePath: process.env.CHROMIUM_PATH || "/usr/bin/chromium", args: ["--no-sandbox"] });
try {
  const page = await browser.newPage();
  const drawn = await page.evaluate(drawings);
  const png = (size) => bytesOf(drawn.icons[size]);
  write("ui/public/favicon.ico", ico([[256, png(256)]]));
  write("ui/public/images/icon.png", png(512));
  write("ui/public/images/BrisoletPartnerArt.jpg", bytesOf(drawn.brisoletArt));
  write("ui/public/images/VeltranePartnerArt.jpg", bytesOf(drawn.veltraneArt));
  write("ui/public/images/brisolet_fullcolour.png", bytesOf(drawn.logo));
} finally {
  await browser.close();
}
