// Starts the real application several times, without automation, and prints the time from process start to
// the page's first paint, as the page reports it to the host log (see src/shell/scripts/first-paint.js). Beside
// it, in turns, the anchor: a minimal GTK window whose web view paints one small page (minimal_window.cpp), with
// the same reporter.
// Usage: node bench/ipc/startup.mjs [runs, default 7]   (needs a display: run it under scripts/with-display.sh)
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(here, "../..");
const binary = process.env.KESTOVAR_BINARY || path.join(repoRoot, "build", "kestovar");
const runs = Number(process.argv[2] || 7);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function buildAnchor(folder) {
  const output = path.join(folder, "minimal_window");
  const flags = execFileSync("pkg-config", ["--cflags", "--libs", "webkit2gtk-4.1"], { encoding: "utf8" }).trim().split(/\s+/);
  const shell = path.join(repoRoot, "src", "shell");
  const sources = [path.join(here, "minimal_window.cpp"), path.join(shell, "process_start.cpp")];
  execFileSync("g++", ["-std=c++20", "-O2", `-I${shell}`, ...sources, "-o", output, ...flags], { stdio: "inherit" });
  return { program: output, args: [path.join(shell, "scripts", "first-paint.js")] };
}

// One start: resolves with the page's report once its first paint is printed, then ends the run.
function startOnce({ program, args = [] }, dataHome) {
  return new Promise((resolve, reject) => {
    const spawned = Date.now();
    const app = spawn(program, args, { env: { ...process.env, XDG_DATA_HOME: dataHome }, stdio: ["ignore", "pipe", "pipe"] });
    const timer = setTimeout(() => {
      app.kill("SIGKILL");
      reject(new Error(`${program}: no first paint within 60 s`));
    }, 60000);
    let output = "";
    const read = (chunk) => {
      output += chunk;
      const found = /first paint (\d+) ms after the process started \(navigation began at (\d+) ms\); painted at (\d+)/.exec(output);
      if (!found) return;
      clearTimeout(timer);
      app.stdout.off("data", read);
      app.stderr.off("data", read);
      app.kill("SIGTERM");
      app.once("exit", () =>
        resolve({ paint: Number(found[1]), navigation: Number(found[2]), fromSpawn: Number(found[3]) - spawned }),
      );
    };
    app.stdout.on("data", read);
    app.stderr.on("data", read);
    app.once("error", reject);
  });
}

const work = mkdtempSync(path.join(tmpdir(), "kestovar-startup-"));
try {
  const anchor = buildAnchor(work);
  const dataHome = path.join(work, "data");
  // The first start of a new user writes its folders; neither first start is counted.
  const application = { program: binary };
  await startOnce(application, dataHome);
  await startOnce(anchor, dataHome);
  const ours = [];
  const floor = [];
  for (let run = 0; run < runs; run++) {
    const order = run % 2 === 0 ? [[application, ours], [anchor, floor]] : [[anchor, floor], [application, ours]];
    for (const [started, results] of order) results.push(await startOnce(started, dataHome));
  }
  const line = (label, results, key) =>
    console.log(`${label.padEnd(48)} median ${String(median(results.map((r) => r[key]))).padStart(5)} ms   runs: ${results.map((r) => r[key]).join(" ")}`);
  console.log(`start-up of ${binary}, ${runs} runs without automation, in turns with a minimal web view window`);
  console.log(`load average ${loadavg().map((l) => l.toFixed(2)).join(" ")}; target: first paint under 600 ms`);
  line("process start -> page navigation begins", ours, "navigation");
  line("  minimal web view window", floor, "navigation");
  line("process start -> first paint", ours, "paint");
  line("  minimal web view window", floor, "paint");
  line("spawned by this benchmark -> first paint", ours, "fromSpawn");
  line("  minimal web view window", floor, "fromSpawn");
} finally {
  rmSync(work, { recursive: true, force: true });
}
