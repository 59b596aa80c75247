// Starts the real application several times, without automation, and prints the time from process start to
// the page's first paint, as the page reports it to the host log (see src/shell/scripts/first-paint.js).
// Usage: node bench/ipc/startup.mjs [runs, default 7]   (needs a display: run it under scripts/with-display.sh)
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const binary = process.env.KESTOVAR_BINARY || path.join(repoRoot, "build", "kestovar");
const runs = Number(process.argv[2] || 7);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// One start: resolves with the page's report once its first paint is in the host log, then ends the run.
function startOnce(dataHome) {
  return new Promise((resolve, reject) => {
    const spawned = Date.now();
    const app = spawn(binary, [], { env: { ...process.env, XDG_DATA_HOME: dataHome }, stdio: ["ignore", "pipe", "ignore"] });
    const timer = setTimeout(() => {
      app.kill("SIGKILL");
      reject(new Error("no first paint within 60 s"));
    }, 60000);
    let output = "";
    app.stdout.on("data", (chunk) => {
      output += chunk;
      const found = /first paint (\d+) ms after the process started \(navigation began at (\d+) ms\); painted at (\d+)/.exec(output);
      if (!found) return;
      clearTimeout(timer);
      app.kill("SIGTERM");
      app.once("exit", () =>
        resolve({ paint: Number(found[1]), navigation: Number(found[2]), fromSpawn: Number(found[3]) - spawned }),
      );
    });
    app.once("error", reject);
  });
}

const dataHome = mkdtempSync(path.join(tmpdir(), "kestovar-startup-"));
try {
  await startOnce(dataHome); // the first start of a new user writes its folders; it is not counted
  const results = [];
  for (let run = 0; run < runs; run++) results.push(await startOnce(dataHome));
  const line = (label, key) =>
    console.log(`${label.padEnd(44)} median ${String(median(results.map((r) => r[key]))).padStart(5)} ms   runs: ${results.map((r) => r[key]).join(" ")}`);
  console.log(`start-up of ${binary}, ${runs} runs without automation (target: first paint under 600 ms)`);
  line("process start -> page navigation begins", "navigation");
  line("process start -> first paint", "paint");
  line("spawned by this benchmark -> first paint", "fromSpawn");
} finally {
  rmSync(dataHome, { recursive: true, force: true });
}
