// Imports a generated world of about 500 MB through the import dialog of the real window and prints the
// total time against unzip of the same archive, the longest gap between the page's animation frames
// and the peak resident memory of the web process. Run under a display: bench/run_import_bench.sh.
import { execFileSync, spawnSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { launchApp } from "../tests/e2e/driver.mjs";
import { pickSourceInChooser } from "../tests/e2e/chooser.mjs";
import { clickButton, openImportDialog, waitForText } from "../tests/e2e/import-dialog.mjs";

const TOTAL_BYTES = Number(process.env.KESTOVAR_BENCH_WORLD_MB ?? 500) * 1024 * 1024;
const FILE_BYTES = 4 * 1024 * 1024;

function generateWorld(folder) {
  mkdirSync(path.join(folder, "db"), { recursive: true });
  mkdirSync(path.join(folder, "texts"), { recursive: true });
  writeFileSync(path.join(folder, "levelname.txt"), "Bench World");
  writeFileSync(path.join(folder, "level.dat"), randomBytes(4096));
  writeFileSync(path.join(folder, "texts", "en_US.lang"), "pack.name=Bench World\npack.description=A large world\n");
  writeFileSync(
    path.join(folder, "manifest.json"),
    JSON.stringify({ format_version: 2, header: { name: "pack.name", description: "pack.description", version: [1, 0, 0] }, modules: [{ type: "world_template", version: [1, 0, 0] }] }),
  );
  // World data is already compressed by the game: random bytes stand for it.
  for (let written = 0, index = 0; written < TOTAL_BYTES; written += FILE_BYTES, index++) {
    writeFileSync(path.join(folder, "db", `${String(index).padStart(6, "0")}.ldb`), randomBytes(FILE_BYTES));
  }
}

function seconds(run) {
  const start = process.hrtime.bigint();
  run();
  return Number(process.hrtime.bigint() - start) / 1e9;
}

/** The web processes the application started (children of the driver's session). */
function webProcesses(group) {
  const found = [];
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, "utf8");
      const pgid = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ")[2];
      if (/^Name:\s+WebKitWebProces/m.test(status) && Number(pgid) === group) found.push(pid);
    } catch {
      // ended meanwhile
    }
  }
  return found;
}

const peakMegabytes = (pid) => Number(/VmHWM:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]) / 1024;

const work = mkdtempSync(path.join(tmpdir(), "kestovar-import-bench-"));
try {
  const worldFolder = path.join(work, "world");
  generateWorld(worldFolder);
  const archive = path.join(work, "BenchWorld.mcworld");
  execFileSync("zip", ["-q", "-r", "-1", archive, "."], { cwd: worldFolder });
  rmSync(worldFolder, { recursive: true });
  const archiveMb = statSync(archive).size / 1024 / 1024;
  const unzipTimes = [0, 1].map((run) => {
    const target = path.join(work, `unzip-${run}`);
    const time = seconds(() => spawnSync("unzip", ["-q", "-o", archive, "-d", target], { stdio: "ignore" }));
    rmSync(target, { recursive: true });
    return time;
  });
  const unzipSeconds = Math.min(...unzipTimes);

  const app = await launchApp();
  try {
    await openImportDialog(app);
    // The longest gap between animation frames from here on.
    await app.execute(`window.__frameGap = 0; let last = performance.now();
      const tick = (now) => { window.__frameGap = Math.max(window.__frameGap, now - last); last = now; requestAnimationFrame(tick); };
      requestAnimationFrame(tick);`);
    await clickButton(app, "Open File");
    await pickSourceInChooser("Open File", archive);
    const start = Date.now();
    await waitForText(app, "Analysis Results", 600000);
    await clickButton(app, "Import", { inDialog: true });
    await app.waitFor("return !document.querySelector('[role=dialog]')", 600000);
    const totalSeconds = (Date.now() - start) / 1000;
    const frameGap = await app.execute("return window.__frameGap");
    const peaks = webProcesses(app.processGroup).map(peakMegabytes);
    console.log(`world archive: ${archiveMb.toFixed(0)} MB`);
    console.log(`unzip: ${unzipSeconds.toFixed(2)} s (best of ${unzipTimes.length})`);
    console.log(`import through the dialog: ${totalSeconds.toFixed(2)} s, ${(totalSeconds / unzipSeconds).toFixed(2)} x unzip (target under 3 x)`);
    console.log(`longest gap between animation frames: ${frameGap.toFixed(0)} ms (target under 200 ms)`);
    console.log(`peak resident memory of the web process: ${Math.max(...peaks).toFixed(0)} MB (target under 1536 MB)`);
  } finally {
    await app.close();
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
