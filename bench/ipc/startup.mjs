// Starts the real application several times, without automation, and prints the time from process start to
// the page's first paint, as the page reports it to the host log (see src/shell/scripts/first-paint.js). Beside
// it, in turns, the anchor: a minimal GTK window whose web view paints one small page (minimal_window.cpp), with
// the same reporter; and Debian's MiniBrowser (WebKitGTK's own browser) opening the same small page, whose
// reporter writes to its console.
// Usage: node bench/ipc/startup.mjs [runs, default 7]   (needs a display: run it under scripts/with-display.sh)
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { HOME_ROUTE_SCRIPT_LIMIT, homeRouteScriptBytes } from "../../ui/scripts/home-route-scripts.mjs";
import { buildAnchor, spawnGroup } from "./start_runs.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(here, "../..");
const binary = process.env.KESTOVAR_BINARY || path.join(repoRoot, "build", "kestovar");
const runs = Number(process.argv[2] || 7);

const miniBrowser = process.env.KESTOVAR_MINIBROWSER || "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const paintTarget = 1.4;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const clockTicks = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());

/** When a running process started, in ms since the epoch, as the host reads its own start. */
function processStartOf(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const ticks = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[19]);
  const uptime = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  return Date.now() - (uptime * 1000 - (ticks * 1000) / clockTicks);
}

// The anchor's page, with the same reporter; a process start of 1 ms after the epoch makes it report the
// epoch times, from which the benchmark takes the browser's own start.
function miniBrowserPage(folder) {
  const reporter = readFileSync(path.join(repoRoot, "src", "shell", "scripts", "first-paint.js"), "utf8");
  const page = path.join(folder, "minibrowser.html");
  writeFileSync(
    page,
    "<!DOCTYPE html><html><head><title>Start-up</title><script>" +
      "window.__KESTOVAR_FACTS__ = { processStart: 1 };\n" +
      "window.__KESTOVAR__ = { log: { info: async (message) => console.log(message) } };\n" +
      reporter +
      "</script></head><body><h1>Start-up</h1><p>The least a page can paint.</p></body></html>",
  );
  return { program: miniBrowser, args: ["--enable-write-console-messages-to-stdout=true", `file://${page}`], epochReport: true };
}

// One start: once its first paint is printed, ends the run and everything it started, then resolves with the
// page's report.
function startOnce({ program, args = [], epochReport = false }, dataHome) {
  return new Promise((resolve, reject) => {
    const spawned = Date.now();
    const env = { ...process.env, XDG_DATA_HOME: dataHome, XDG_CACHE_HOME: path.join(dataHome, "cache") };
    const app = spawnGroup(program, args, { env, stdio: ["ignore", "pipe", "pipe"] });
    let started = null;
    try {
      started = processStartOf(app.pid);
    } catch {
      // Ended at once: the error or exit below tells why.
    }
    const timer = setTimeout(() => {
      app.end(0).then(() => reject(new Error(`${program}: no first paint within 60 s`)));
    }, 60000);
    let output = "";
    const read = (chunk) => {
      output += chunk;
      const found = /first paint (\d+) ms after the process started \(navigation began at (\d+) ms\); painted at (\d+)/.exec(output);
      if (!found) return;
      clearTimeout(timer);
      app.stdout.off("data", read);
      app.stderr.off("data", read);
      const paintedAt = Number(found[3]);
      const report = epochReport
        ? { paint: Math.round(paintedAt - started), navigation: Math.round(Number(found[2]) + 1 - started) }
        : { paint: Number(found[1]), navigation: Number(found[2]) };
      // Its folders are removed at the end: nothing it started may still write there.
      app.end().then(() => resolve({ ...report, fromSpawn: paintedAt - spawned }));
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
  // The first start of a new user writes its folders; no first start is counted.
  const application = { program: binary };
  const browser = existsSync(miniBrowser) ? miniBrowserPage(work) : null;
  const started = [
    { label: "ours", program: application, results: [] },
    { label: "minimal window", program: anchor, results: [] },
    // The same window serving our export: what the page costs apart from the host.
    { label: "our page alone", program: { ...anchor, args: [...anchor.args, path.join(repoRoot, "ui", "out")] }, results: [] },
    ...(browser ? [{ label: "MiniBrowser", program: browser, results: [] }] : []),
  ];
  for (const { program } of started) await startOnce(program, dataHome);
  for (let run = 0; run < runs; run++) {
    // Each run starts them in another order.
    const order = started.map((_, index) => started[(index + run) % started.length]);
    for (const { program, results } of order) results.push(await startOnce(program, dataHome));
  }
  const cell = (text) => String(text).padStart(16);
  const row = (label, key) => {
    console.log(`${label.padEnd(44)}${started.map(({ results }) => cell(`${median(results.map((r) => r[key]))} ms`)).join("")}`);
  };
  console.log(`start-up of ${binary}, ${runs} runs without automation, in turns`);
  console.log(`load average ${loadavg().map((l) => l.toFixed(2)).join(" ")}`);
  if (!browser) console.log(`(no MiniBrowser at ${miniBrowser}: its column is left out)`);
  console.log(`${"median".padEnd(44)}${started.map(({ label }) => cell(label)).join("")}`);
  row("process start -> page navigation begins", "navigation");
  row("process start -> first paint", "paint");
  row("spawned by this benchmark -> first paint", "fromSpawn");
  const ratio = median(started[0].results.map((r) => r.paint)) / median(started[1].results.map((r) => r.paint));
  console.log(`first paint, ours against the minimal window: ${ratio.toFixed(2)} times (target: within ${paintTarget})`);
  const pageOnly = median(started[2].results.map((r) => r.paint)) / median(started[1].results.map((r) => r.paint));
  console.log(`first paint, our page in the minimal window against the minimal window: ${pageOnly.toFixed(2)} times`);
  const bytes = homeRouteScriptBytes();
  console.log(`home route's script before the first frame: ${bytes} bytes (target: at most ${HOME_ROUTE_SCRIPT_LIMIT}, half of 1.33 MB)`);
  for (const { label, results } of started) {
    console.log(`  runs, ${label}: first paint ${results.map((r) => r.paint).join(" ")}; navigation ${results.map((r) => r.navigation).join(" ")}`);
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
