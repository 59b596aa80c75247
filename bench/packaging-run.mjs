// The whole packaging run of a large world in the real window: about 500 MB (200 database files of
// 2 MB of noise, 20,000 small pack files, full art), split by phase, against `zip -r -6` of the tree
// it leaves, with the longest gap between two animation frames of the page while it runs.
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdirSync, mkdtempSync, renameSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { launchApp } from "../tests/e2e/driver.mjs";
import { answerSaveDialog, injectHarness } from "../tests/e2e/packaging-support.mjs";

const DB_FILES = 200;
const DB_FILE_BYTES = 2 * 1024 * 1024;
const PACK_FILES = 20_000;

const work = mkdtempSync(path.join(tmpdir(), "kestovar-run-bench-"));
const seconds = (ms) => `${(ms / 1000).toFixed(2)} s`;

/** Writes the world's content and zips each part (stored, no compression); the parts keep these archives. */
function generate() {
  const world = path.join(work, "world");
  mkdirSync(path.join(world, "db"), { recursive: true });
  for (let i = 0; i < DB_FILES; i++) writeFileSync(path.join(world, "db", `${String(i).padStart(6, "0")}.ldb`), randomBytes(DB_FILE_BYTES));
  writeFileSync(path.join(world, "level.dat"), randomBytes(4096));
  for (const [pack, count] of [["bp", PACK_FILES / 2], ["rp", PACK_FILES / 2]]) {
    for (let i = 0; i < count; i++) {
      const folder = path.join(work, pack, `folder_${Math.floor(i / 500)}`);
      if (i % 500 === 0) mkdirSync(folder, { recursive: true });
      writeFileSync(path.join(folder, `file_${i}.json`), JSON.stringify({ format_version: "1.20.0", id: `${pack}:${i}`, padding: "x".repeat(400 + (i % 600)) }));
    }
  }
  for (const part of ["world", "bp", "rp"]) execFileSync("zip", ["-0", "-r", "-q", path.join(work, `${part}.zip`), "."], { cwd: path.join(work, part) });
}

const at = (times, text) => times.find(([, message]) => message.includes(text))?.[0];

generate();
const app = await launchApp();
try {
  await app.waitFor("return Boolean(document.querySelector('h1'))", 30000);
  await app.request("POST", "/timeouts", { script: 900000 });
  await injectHarness(app);
  const { value: opened } = await app.evaluate("return await kv.openWindowRun('world');");
  // The parts keep their archives in the project folder, as an import leaves them.
  const kept = path.join(app.dataHome, "KestovarByVeltrane", "Projects", opened.uuid, "kept-archives");
  mkdirSync(kept, { recursive: true });
  const keptArchive = (part) => {
    renameSync(path.join(work, `${part}.zip`), path.join(kept, `${part}.zip`));
    return path.join(kept, `${part}.zip`);
  };
  await app.evaluate("return await kv.keepArchives(args[0]);", { world: keptArchive("world"), behaviorPack: keptArchive("bp"), resourcePack: keptArchive("rp") });
  const archive = path.join(work, "package.zip");
  await app.execute("kv.watchFrames(); return kv.startPackaging();");
  await answerSaveDialog(archive);
  const run = (await app.evaluate("return await kv.finished();")).value;
  const frames = await app.execute("return kv.stopWatchingFrames();");
  const times = await app.execute("return kv.logTimes();");
  if (!run.flags.outputZipFile) throw new Error(`the run failed: ${JSON.stringify(run.logs.filter((line) => line.startsWith("[ERROR]")))}`);

  const start = at(times, "Starting Packaging Process") ?? times[0][0];
  const writersStart = at(times, "Fix Project Metadata [END]");
  const artStart = at(times, "Saving all Arts [START]");
  const archiveStart = at(times, "Finishing Packaging [START]");
  const end = at(times, "Finishing Packaging [END]");
  const tree = path.join(app.dataHome, "KestovarByVeltrane", "Projects", opened.uuid, "out");
  const zipStart = performance.now();
  execFileSync("zip", ["-r", "-6", "-q", path.join(work, "reference.zip"), "."], { cwd: tree });
  const zipTime = performance.now() - zipStart;
  const whole = end - start;
  const size = Number(execFileSync("du", ["-sb", tree]).toString().split("\t")[0]);

  if (process.env.KESTOVAR_BENCH_LOG) for (const [time, message] of times) console.log(`${((time - start) / 1000).toFixed(2).padStart(7)} ${message.slice(0, 140)}`);
  console.log(`tree: ${(size / 1024 / 1024).toFixed(0)} MB in ${DB_FILES + PACK_FILES} content files; archive ${(statSync(archive).size / 1024 / 1024).toFixed(0)} MB`);
  console.log(`before the writers (checks, clearing, dialog answered by the test): ${seconds(writersStart - start)}`);
  console.log(`writers: ${seconds(artStart - writersStart)}`);
  console.log(`art export: ${seconds(archiveStart - artStart)}`);
  console.log(`archive (package_pack and saving): ${seconds(end - archiveStart)}`);
  console.log(`whole run: ${seconds(whole)}; zip -r -6 of the finished tree: ${seconds(zipTime)}; ratio ${(whole / zipTime).toFixed(2)} (target under 1.5)`);
  console.log(`without the save dialog: ${seconds(end - writersStart)}; ratio ${((end - writersStart) / zipTime).toFixed(2)}`);
  console.log(`longest gap between animation frames: ${frames.longest.toFixed(0)} ms over ${frames.frames} frames (target at most 200 ms)`);
} finally {
  await app.close();
  rmSync(work, { recursive: true, force: true });
}
