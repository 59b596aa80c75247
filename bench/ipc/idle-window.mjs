// What an idle window costs: the processor time of the host and of everything it started (the web process
// above all) over 10 s on the home page, doing nothing, at 1280 x 800 and 1920 x 1080, and minimised. Beside it,
// the same page with the animated layout turned off in its settings, where nothing moves.
// Usage: node bench/ipc/idle-window.mjs [seconds, default 10]   (needs a display: run it under scripts/with-display.sh)
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { spawnGroup } from "./start_runs.mjs";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const binary = process.env.KESTOVAR_BINARY || path.join(repoRoot, "build", "kestovar");
const seconds = Number(process.argv[2] || 10);
const target = { shown: 0.5, minimised: 0.05 };
const clockTicks = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8" }).trim();

/** Processor seconds so far of every process in the group, by name (the host under "host"). */
function processorTime(group) {
  const byName = {};
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (Number(fields[2]) !== group) continue;
      const name = Number(entry) === group ? "host" : stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      byName[name] = (byName[name] ?? 0) + (Number(fields[11]) + Number(fields[12])) / clockTicks;
    } catch {
      // Ended while the folder was read.
    }
  }
  return byName;
}

async function until(check, what, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

function findWindow() {
  try {
    return xdotool("search", "--onlyvisible", "--name", "^Kestovar By Veltrane$").split("\n").pop();
  } catch {
    return null;
  }
}

// One start: the home page shown, the window brought to the size (or minimised), left alone for a moment, then
// its processes' time over `seconds`, in cores.
async function idleOnce(dataHome, { width, height, minimised, warmUp = false }) {
  const app = spawnGroup(binary, [], {
    env: {
      ...process.env,
      XDG_DATA_HOME: dataHome,
      XDG_CACHE_HOME: path.join(dataHome, "cache"),
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  app.stdout.on("data", (chunk) => (output += chunk));
  app.stderr.on("data", (chunk) => (output += chunk));
  try {
    await until(() => /first paint \d+ ms after the process started/.test(output), "the first paint");
    if (warmUp) return null;
    const window = await until(findWindow, "the window");
    xdotool("windowsize", window, String(width), String(height));
    if (minimised) xdotool("windowminimize", window);
    // The frames, the fonts and the first settings write come in the first moments; what is left is idle.
    await sleep(3000);
    const before = processorTime(app.pid);
    await sleep(seconds * 1000);
    const after = processorTime(app.pid);
    const cores = Object.fromEntries(Object.keys(after).map((name) => [name, (after[name] - (before[name] ?? 0)) / seconds]));
    return cores;
  } finally {
    await app.end();
  }
}

const cases = [
  { label: "1280 x 800", width: 1280, height: 800, animated: true },
  { label: "1920 x 1080", width: 1920, height: 1080, animated: true },
  {
    label: "1920 x 1080, minimised",
    width: 1920,
    height: 1080,
    minimised: true,
    animated: true,
  },
  {
    label: "1920 x 1080, animated layout off",
    width: 1920,
    height: 1080,
    animated: false,
  },
];

const work = mkdtempSync(path.join(tmpdir(), "kestovar-idle-"));
try {
  console.log(`idle home page of ${binary}: processor time over ${seconds} s, in cores`);
  for (const animated of [true, false]) {
    const dataHome = path.join(work, animated ? "animated" : "still");
    mkdirSync(path.join(dataHome, "KestovarByVeltrane"), { recursive: true });
    writeFileSync(path.join(dataHome, "KestovarByVeltrane", "settings.json"), JSON.stringify({ animatedLayout: animated }));
    // The first start of a new user writes its folders and the shader cache: not counted.
    await idleOnce(dataHome, { warmUp: true });
  }
  for (const { label, animated, ...shown } of cases) {
    const load = loadavg()[0].toFixed(2);
    const cores = await idleOnce(path.join(work, animated ? "animated" : "still"), shown);
    const total = Object.values(cores).reduce((sum, value) => sum + value, 0);
    const limit = shown.minimised ? target.minimised : animated ? target.shown : null;
    const parts = Object.entries(cores)
      .sort((a, b) => b[1] - a[1])
      .map(([name, value]) => `${name} ${value.toFixed(3)}`)
      .join(", ");
    const verdict = limit === null ? "" : total <= limit ? `  (target at most ${limit}: met)` : `  (target at most ${limit}: NOT met)`;
    console.log(`${label.padEnd(36)} ${total.toFixed(3)} cores${verdict}   [${parts}]   load ${load}`);
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
