// Art image benchmark: flattening a large layered Photoshop document and converting a set of
// marketing screenshots, in Debian's Chromium. Each measurement runs in a fresh browser, so the
// peak resident memory of its renderer belongs to that measurement alone.
//   node ui/bench/art-images.mjs [runs]   (or bench/run_art_bench.sh)
import { readdirSync, readFileSync } from "node:fs";
import { chromium } from "playwright-core";
import { bundleHarness, serveHarness } from "../tests/pages/harness/harness.mjs";

const RUNS = Number(process.argv[2] ?? 3);
const LAYERS = 40;
const SCREENSHOTS = 10;

/** Peak resident memory (VmHWM) in MB of the browser's renderer processes, the largest of them. */
function rendererPeakMb(browserPid) {
  const children = (pid) => {
    try {
      return readFileSync(`/proc/${pid}/task/${pid}/children`, "utf8").trim().split(/\s+/).filter(Boolean).map(Number);
    } catch {
      return [];
    }
  };
  const all = [];
  const walk = (pid) => children(pid).forEach((child) => (all.push(child), walk(child)));
  walk(browserPid);
  let peak = 0;
  for (const pid of all) {
    try {
      if (!readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("--type=renderer")) continue;
      const kb = Number(/VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1] ?? 0);
      peak = Math.max(peak, kb / 1024);
    } catch {
      // the process ended
    }
  }
  return peak;
}

/** The browser process started with `marker` among its arguments. */
function browserPid(marker) {
  for (const name of readdirSync("/proc").filter((entry) => /^\d+$/.test(entry))) {
    try {
      const args = readFileSync(`/proc/${name}/cmdline`, "utf8").split("\0");
      if (args.includes(marker) && !args.some((arg) => arg.startsWith("--type="))) return Number(name);
    } catch {
      // the process ended
    }
  }
  throw new Error("the browser process was not found");
}

let launches = 0;

async function inFreshBrowser(url, work, argument) {
  const marker = `--kestovar-bench-run=${process.pid}-${launches++}`;
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM_PATH || "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking", marker],
  });
  try {
    const page = await browser.newPage();
    await page.goto(url + "/");
    await page.waitForFunction(() => Boolean(window.kv));
    const result = await page.evaluate(work, argument);
    return { ...result, peakMb: rendererPeakMb(browserPid(marker)) };
  } finally {
    await browser.close();
  }
}

// --- page work -------------------------------------------------------------------------------------

/** A photo-like picture: gradients, shapes and a little noise, so that encoders have work to do. */
const PAINT = `(canvas, seed) => {
  const c = canvas.getContext("2d");
  const g = c.createLinearGradient(0, 0, canvas.width, canvas.height);
  g.addColorStop(0, "hsl(" + (seed * 47) % 360 + ", 70%, 45%)");
  g.addColorStop(1, "hsl(" + (seed * 91 + 120) % 360 + ", 60%, 60%)");
  c.fillStyle = g;
  c.fillRect(0, 0, canvas.width, canvas.height);
  let s = seed + 1;
  const next = () => (s = (s * 1103515245 + 12345) & 0x7fffffff) / 0x7fffffff;
  for (let i = 0; i < 60; i++) {
    c.fillStyle = "hsla(" + Math.floor(next() * 360) + ", 80%, 50%, 0.6)";
    c.beginPath();
    c.arc(next() * canvas.width, next() * canvas.height, 20 + next() * 200, 0, Math.PI * 2);
    c.fill();
  }
  const noise = c.getImageData(0, 0, canvas.width, 200);
  for (let i = 0; i < noise.data.length; i += 4) noise.data[i] ^= Math.floor(next() * 16);
  c.putImageData(noise, 0, Math.floor(next() * (canvas.height - 200)));
}`;

async function makePsd([layers, paint]) {
  const draw = eval(paint);
  const canvasOf = (seed) => {
    const canvas = document.createElement("canvas");
    canvas.width = 1920;
    canvas.height = 1080;
    draw(canvas, seed);
    return canvas;
  };
  const children = Array.from({ length: layers }, (_, i) => ({ name: `layer ${i}`, canvas: canvasOf(i + 1) }));
  const bytes = new Uint8Array(kv.writePsd({ width: 1920, height: 1080, canvas: canvasOf(0), children }));
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return { base64: btoa(binary) };
}

async function flatten(withLayerPixels) {
  const file = new File([await (await fetch("/bench.psd")).blob()], "Bench.psd");
  const start = performance.now();
  let size;
  if (withLayerPixels) {
    // Reading every layer's pixels as well, for comparison.
    const psd = kv.readPsd(await file.arrayBuffer(), { skipLayerImageData: false });
    size = (await new Promise((resolve) => psd.canvas.toBlob(resolve, "image/jpeg", 0.9))).size;
  } else {
    size = (await kv.art.convertPsdToJpeg(file)).size;
  }
  return { ms: performance.now() - start, jpegKb: size / 1024 };
}

async function convertMarketingSet([count, paint]) {
  const draw = eval(paint);
  const files = [];
  for (let i = 0; i < count; i++) {
    const canvas = document.createElement("canvas");
    canvas.width = 1920;
    canvas.height = 1080;
    draw(canvas, i + 7);
    files.push(await kv.canvasFile(canvas, `shot${i}.png`, "image/png"));
    canvas.width = 0;
  }
  const pngMb = files.reduce((sum, file) => sum + file.size, 0) / 1e6;
  const { store } = kv.openProject("world", "Bench World");
  const start = performance.now();
  await store.getState().onUploadMultipleArtFiles(files, "marketingArts", "fileList");
  const uploaded = performance.now();
  await store.getState().saveAllArts();
  await store.getState().renameArts("BenchWorld");
  const exported = performance.now();
  return { pngMb, uploadMs: uploaded - start, exportMs: exported - uploaded };
}

// --- runs ------------------------------------------------------------------------------------------

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const script = await bundleHarness();
let server = await serveHarness(script);
const { base64 } = await inFreshBrowser(server.url, makePsd, [LAYERS, PAINT]);
const psd = Buffer.from(base64, "base64");
await server.close();
server = await serveHarness(script, { "/bench.psd": psd });

console.log(`Art image benchmark, ${RUNS} runs each, medians (peak = largest renderer's peak resident memory)`);
for (const [label, withLayers] of [
  ["composite only (convertPsdToJpeg)", false],
  ["with layer pixels read", true],
]) {
  const runs = [];
  for (let i = 0; i < RUNS; i++) runs.push(await inFreshBrowser(server.url, flatten, withLayers));
  console.log(
    `flatten PSD 1920x1080, ${LAYERS} layers (${(psd.length / 1e6).toFixed(1)} MB), ${label}: ` +
      `${median(runs.map((r) => r.ms)).toFixed(0)} ms, peak ${median(runs.map((r) => r.peakMb)).toFixed(0)} MB, ` +
      `JPEG ${median(runs.map((r) => r.jpegKb)).toFixed(0)} KB`,
  );
}
const sets = [];
for (let i = 0; i < RUNS; i++) sets.push(await inFreshBrowser(server.url, convertMarketingSet, [SCREENSHOTS, PAINT]));
console.log(
  `marketing art set, ${SCREENSHOTS} PNG screenshots 1920x1080 (${median(sets.map((r) => r.pngMb)).toFixed(1)} MB): ` +
    `upload with JPEG conversion and store art ${median(sets.map((r) => r.uploadMs)).toFixed(0)} ms, ` +
    `export under submission names ${median(sets.map((r) => r.exportMs)).toFixed(0)} ms, ` +
    `peak ${median(sets.map((r) => r.peakMb)).toFixed(0)} MB (includes making the PNGs)`,
);
await server.close();
