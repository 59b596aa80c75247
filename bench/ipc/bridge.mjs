// Measures the page's bridge to the host in the real window: read_file against a plain read, how long other
// commands wait and frames lag while large work runs, and read_dir against a plain listing.
// Usage: node bench/ipc/bridge.mjs [runs, default 5] [read] [window] [dir]   (all three sections when none is named;
// run it under scripts/with-display.sh; see bench/ipc/README.md)
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { launchApp } from "../../tests/e2e/driver.mjs";

const runs = Number(process.argv[2] || 5);
const named = process.argv.slice(3);
const section = (name) => named.length === 0 || named.includes(name);
const MB = 1 << 20;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${Math.round(value)} ms`.padStart(8);

const app = await launchApp();
await app.request("POST", "/timeouts", { script: 600000 });
const appData = (await app.invoke("plugin:path|resolve_directory", { directory: 14 })).value;
const work = path.join(appData, "bench");
mkdirSync(work, { recursive: true });

// The host process and its web process, found among the processes of the driver's group.
function processes() {
  const rows = execFileSync("ps", ["-o", "pid=,comm=", "-g", String(app.processGroup)]).toString().trim().split("\n");
  const find = (name) => Number(rows.map((row) => row.trim().split(/\s+/)).find(([, comm]) => comm === name)?.[0]);
  return { host: find("kestovar"), web: find("WebKitWebProces") };
}
const pids = processes();
const status = (pid, key) => Number(new RegExp(`${key}:\\s+(\\d+)`).exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]) / 1024;
// Peak memory growth of both processes across `work`: the peak is reset first (clear_refs 5).
async function peakGrowth(work) {
  const before = {};
  for (const [name, pid] of Object.entries(pids)) {
    writeFileSync(`/proc/${pid}/clear_refs`, "5");
    before[name] = status(pid, "VmRSS");
  }
  const value = await work();
  const growth = {};
  for (const [name, pid] of Object.entries(pids)) growth[name] = status(pid, "VmHWM") - before[name];
  return { value, growth };
}

async function inPage(body, ...args) {
  const answer = await app.evaluate(body, ...args);
  if (!answer.ok) throw new Error(answer.error);
  return answer.value;
}

function writePattern(file, size) {
  const block = Buffer.alloc(MB);
  for (let i = 0; i < MB; i++) block[i] = (i * 131 + (i >> 9)) & 255;
  writeFileSync(file, Buffer.alloc(0));
  for (let at = 0; at < size; at += MB) writeFileSync(file, block.subarray(0, Math.min(MB, size - at)), { flag: "a" });
}

function plainRead(file) {
  const start = performance.now();
  readFileSync(file);
  return performance.now() - start;
}

const readInPage = `const start = performance.now();
  const bytes = await window.__KESTOVAR_INTERNALS__.invoke("plugin:fs|read_file", { path: args[0] });
  if (bytes.byteLength !== args[1]) throw new Error("read " + bytes.byteLength + " bytes of " + args[1]);
  return performance.now() - start;`;

console.log(`bridge benchmark: median of ${runs} runs, interleaved with the anchor; load average ${execFileSync("cat", ["/proc/loadavg"]).toString().split(" ").slice(0, 3).join(" ")}`);
if (section("read")) console.log("\nread_file through the bridge (target: 500 MB within 2x a plain read, linear in the size)");
for (const size of section("read") ? [100, 300, 500] : []) {
  const file = path.join(work, `read-${size}.bin`);
  writePattern(file, size * MB);
  const page = [];
  const plain = [];
  let growth = null;
  for (let run = 0; run < runs; run++) {
    if (run % 2) plain.push(plainRead(file));
    const measured = await peakGrowth(() => inPage(readInPage, file, size * MB));
    page.push(measured.value);
    // The largest of the runs: a later run may reuse what the page freed of an earlier one.
    growth = growth ? { host: Math.max(growth.host, measured.growth.host), web: Math.max(growth.web, measured.growth.web) } : measured.growth;
    if (!(run % 2)) plain.push(plainRead(file));
  }
  const p = median(page);
  const q = median(plain);
  console.log(
    `  ${String(size).padStart(3)} MB  bridge ${ms(p)} (${(p / size).toFixed(1)} ms/MB)   plain read ${ms(q)}   ` +
      `ratio ${(p / q).toFixed(2)}   peak growth: host +${Math.round(growth.host)} MB, web process +${Math.round(growth.web)} MB`,
  );
  rmSync(file);
}

// Round trips of a small command and gaps between the page's frames while `work` runs in the page; `prepare`
// runs before the watch starts, so that what the page itself computes for the work is not counted.
const watched = `const invoke = window.__KESTOVAR_INTERNALS__.invoke;
  PREPARE
  let running = true;
  const waits = [];
  const gaps = [];
  const pinging = (async () => {
    while (running) {
      const start = performance.now();
      await invoke("plugin:app|version");
      waits.push(performance.now() - start);
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
  })();
  let last = performance.now();
  const frame = (now) => { gaps.push(now - last); last = now; if (running) requestAnimationFrame(frame); };
  requestAnimationFrame(frame);
  const start = performance.now();
  await (async () => { WORK })();
  const took = performance.now() - start;
  running = false;
  await pinging;
  return { took, wait: Math.max(...waits), gap: Math.max(...gaps), commands: waits.length };`;

if (section("window")) {
const archive = path.join(work, "world.zip");
const source = path.join(work, "world-src");
mkdirSync(source, { recursive: true });
for (let i = 0; i < 10; i++) writePattern(path.join(source, `region-${i}.bin`), 50 * MB);
execFileSync("zip", ["-q1r", archive, "."], { cwd: source });
rmSync(source, { recursive: true });
const bigRead = path.join(work, "read-500.bin");
writePattern(bigRead, 500 * MB);
const target = path.join(appData, "Projects", "bench", "out");
const loads = {
  "nothing else (anchor)": ["", "await new Promise((resolve) => setTimeout(resolve, 2000));"],
  "a 500 MB extraction": ["", `await invoke("decompress_zip_file", { filePath: ${JSON.stringify(archive)}, fileTargetPath: ${JSON.stringify(target)}, deleteFile: false });`],
  "a 100 MB write": [
    `const bytes = new Uint8Array(${100 * MB}); for (let i = 0; i < bytes.length; i += 4096) bytes[i] = i & 255;`,
    `await invoke("plugin:fs|write_file", bytes, { headers: { path: encodeURIComponent(${JSON.stringify(path.join(work, "written.bin"))}), options: "{}" } });`,
  ],
  "a 500 MB read": ["", `await invoke("plugin:fs|read_file", { path: ${JSON.stringify(bigRead)} });`],
};
console.log("\nthe window while large work runs (targets: no command waits over 50 ms, a frame at least every 100 ms)");
for (const [label, [prepare, body]] of Object.entries(loads)) {
  const results = [];
  for (let run = 0; run < runs; run++) {
    results.push(await inPage(watched.replace("PREPARE", prepare).replace("WORK", body)));
    rmSync(target, { recursive: true, force: true });
  }
  console.log(
    `  during ${label.padEnd(22)} took ${ms(median(results.map((r) => r.took)))}   longest command wait ${ms(median(results.map((r) => r.wait)))}` +
      `   longest frame gap ${ms(median(results.map((r) => r.gap)))}   (${median(results.map((r) => r.commands))} commands)`,
  );
}
rmSync(archive);
rmSync(bigRead);
}

if (section("dir")) {
console.log("\nread_dir of 100,000 entries, expanded into entry objects (target: within 2x a plain listing)");
const folder = path.join(work, "many");
mkdirSync(folder);
for (let i = 0; i < 100000; i++) writeFileSync(path.join(folder, `entry-${i}.json`), "");
const listing = `const start = performance.now();
  const entries = await window.__KESTOVAR_INTERNALS__.invoke("plugin:fs|read_dir", { path: args[0] });
  if (entries.length !== 100000) throw new Error("listed " + entries.length);
  return performance.now() - start;`;
const bridge = [];
const plain = [];
const listPlain = () =>
  Number(execFileSync("python3", ["-c", "import os,sys,time; s=time.perf_counter(); os.listdir(sys.argv[1]); print((time.perf_counter()-s)*1000)", folder]));
for (let run = 0; run < runs; run++) {
  if (run % 2) plain.push(listPlain());
  bridge.push(await inPage(listing, folder));
  if (!(run % 2)) plain.push(listPlain());
}
console.log(`  read_dir ${ms(median(bridge))}   os.listdir ${ms(median(plain))}   ratio ${(median(bridge) / median(plain)).toFixed(1)}`);
}

rmSync(work, { recursive: true, force: true });
await app.close();
