// Imports generated content through the import dialog of the real window, each beside unzip of the same
// archive in the same run: a world of about 500 MB (until its project page shows), an add-on of 30,000 files
// whose resource pack carries the game's 29 languages of texts, 30,000 small files, and packs of 50,000 and
// 200,000 entries (to show the time growing with the entries). Prints each time against
// unzip's, the longest gap between the page's animation frames and the peak resident memory of the web
// process. Run under a display: bench/run_import_bench.sh.
import { execFileSync, spawnSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { launchApp } from "../tests/e2e/driver.mjs";
import { pickSourceInChooser } from "../tests/e2e/chooser.mjs";
import { clickButton, openImportDialog, waitForText } from "../tests/e2e/import-dialog.mjs";
import { APP_STORE } from "../ui/tests/support/test-hooks.mjs";

const WORLD_BYTES = Number(process.env.KESTOVAR_BENCH_WORLD_MB ?? 500) * 1024 * 1024;
const FILE_BYTES = 4 * 1024 * 1024;
const ROWS = (process.env.KESTOVAR_BENCH_ROWS ?? "world,texts,small,entries").split(",");
const RUNS = Number(process.env.KESTOVAR_BENCH_RUNS ?? 1);
const SETTLE_MS = 1500;
// Another build of the application, imported with in the same turns: the figures before a change.
const ANCHOR_BINARY = process.env.KESTOVAR_BENCH_ANCHOR_BINARY;
const ENTRY_COUNTS = (process.env.KESTOVAR_BENCH_ENTRIES ?? "50000,200000").split(",").map(Number);

const manifest = (type) =>
  JSON.stringify({ format_version: 2, header: { name: "pack.name", description: "pack.description", version: [1, 0, 0] }, modules: [{ type, version: [1, 0, 0] }] });

function generateWorld(folder) {
  mkdirSync(path.join(folder, "db"), { recursive: true });
  mkdirSync(path.join(folder, "texts"), { recursive: true });
  writeFileSync(path.join(folder, "levelname.txt"), "Bench World");
  writeFileSync(path.join(folder, "level.dat"), randomBytes(4096));
  writeFileSync(path.join(folder, "texts", "en_US.lang"), "pack.name=Bench World\npack.description=A large world\n");
  writeFileSync(path.join(folder, "manifest.json"), manifest("world_template"));
  // World data is already compressed by the game: random bytes stand for it.
  for (let written = 0, index = 0; written < WORLD_BYTES; written += FILE_BYTES, index++) {
    writeFileSync(path.join(folder, "db", `${String(index).padStart(6, "0")}.ldb`), randomBytes(FILE_BYTES));
  }
}

/** A resource pack of `count` files in folders of 500, each `size` bytes of text. */
function generatePack(folder, count, size) {
  mkdirSync(path.join(folder, "texts"), { recursive: true });
  writeFileSync(path.join(folder, "manifest.json"), manifest("resources"));
  writeFileSync(path.join(folder, "texts", "en_US.lang"), "pack.name=Bench Pack\npack.description=Many files\n");
  const line = "{\"format_version\":\"1.10.0\",\"minecraft:client_entity\":{\"description\":{\"identifier\":\"bench:x\"}}}\n";
  for (let i = 0; i < count; i++) {
    const sub = path.join(folder, "entity", `set${Math.floor(i / 500)}`);
    if (i % 500 === 0) mkdirSync(sub, { recursive: true });
    writeFileSync(path.join(sub, `e${i}.json`), line.repeat(Math.max(1, Math.ceil(size / line.length))).slice(0, size));
  }
}

// The game's own resource pack carries these languages.
const GAME_LANGUAGES = [
  "en_US",
  "en_GB",
  "de_DE",
  "es_ES",
  "es_MX",
  "fr_FR",
  "fr_CA",
  "it_IT",
  "ja_JP",
  "ko_KR",
  "pt_BR",
  "pt_PT",
  "ru_RU",
  "zh_CN",
  "zh_TW",
  "nl_NL",
  "bg_BG",
  "cs_CZ",
  "da_DK",
  "el_GR",
  "fi_FI",
  "hu_HU",
  "id_ID",
  "nb_NO",
  "pl_PL",
  "sk_SK",
  "sv_SE",
  "tr_TR",
  "uk_UA",
];
const LINES_PER_LANGUAGE = 13118;
const WORDS = ["stone", "oak", "lantern", "copper", "deepslate", "amethyst", "bundle", "sculk", "warped", "blaze", "prismarine", "ender", "mossy", "glazed", "terracotta", "honey"];

/** A generated text line of a language: a key and a name of a few words, some in the language's own letters. */
function textLine(language, index) {
  const word = (n) => WORDS[(index * 7 + n * 13 + language.length) % WORDS.length];
  const own =
    language.startsWith("ru") || language.startsWith("uk") || language.startsWith("bg")
      ? "Камень"
      : language.startsWith("zh") || language.startsWith("ja")
        ? "石头"
        : language.startsWith("el")
          ? "Πέτρα"
          : "";
  return `tile.bench_${index}_${word(1)}.name=${own} ${word(2)} ${word(3)} ${word(4)} of the ${word(5)} (${language} ${index})`;
}

/** An add-on of `count` files in all: a behaviour pack and a resource pack with the game's 29 languages of texts. */
function generateAddon(folder, count) {
  for (const [pack, type] of [
    ["Bench BP", "data"],
    ["Bench RP", "resources"],
  ]) {
    mkdirSync(path.join(folder, pack, "texts"), { recursive: true });
    writeFileSync(path.join(folder, pack, "manifest.json"), manifest(type));
  }
  writeFileSync(path.join(folder, "Bench BP", "texts", "en_US.lang"), "pack.name=Bench Add-On\npack.description=Many texts\n");
  const texts = path.join(folder, "Bench RP", "texts");
  writeFileSync(path.join(texts, "languages.json"), JSON.stringify(GAME_LANGUAGES));
  for (const language of GAME_LANGUAGES) {
    const lines = ["pack.name=Bench Add-On", "pack.description=Many texts"];
    for (let i = 0; i < LINES_PER_LANGUAGE; i++) lines.push(textLine(language, i));
    writeFileSync(path.join(texts, `${language}.lang`), lines.join("\n") + "\n");
  }
  const entity = '{"format_version":"1.10.0","minecraft:entity":{"description":{"identifier":"bench:x"}}}\n';
  const files = count - 5 - GAME_LANGUAGES.length;
  for (let i = 0; i < files; i++) {
    const pack = i % 2 === 0 ? "Bench BP" : "Bench RP";
    const sub = path.join(folder, pack, "entities", `set${Math.floor(i / 1000)}`);
    if (i % 1000 < 2) mkdirSync(sub, { recursive: true });
    writeFileSync(path.join(sub, `e${i}.json`), entity.repeat(12));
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

/** The best of two unzip runs of the archive. */
function unzipSeconds(work, archive) {
  return Math.min(
    ...[0, 1].map((run) => {
      const target = path.join(work, `unzip-${run}`);
      const time = seconds(() => spawnSync("unzip", ["-q", "-o", archive, "-d", target], { stdio: "ignore" }));
      rmSync(target, { recursive: true });
      return time;
    }),
  );
}

/** Imports the archive in a fresh application until the project page shows; the figures of the run. */
async function importThroughTheWindow(archive, binary) {
  const app = await launchApp({
    testHooks: true,
    ...(binary ? { binary } : {}),
  });
  try {
    await openImportDialog(app);
    // The longest gap between animation frames from here on.
    // Every gap over 50 ms is kept with the time it ended (ms since the epoch), to tell the gaps after the last save.
    await app.execute(`window.__frameGap = 0; window.__longGaps = []; let last = performance.now();
      const tick = (now) => { const gap = now - last; window.__frameGap = Math.max(window.__frameGap, gap);
        if (gap > 50) window.__longGaps.push([performance.timeOrigin + now, gap]); last = now; requestAnimationFrame(tick); };
      requestAnimationFrame(tick);`);
    await clickButton(app, "Open File");
    await pickSourceInChooser("Open File", archive);
    const start = Date.now();
    await waitForText(app, "Analysis Results", 600000);
    const analysed = (Date.now() - start) / 1000;
    await clickButton(app, "Import", { inDialog: true });
    await app.waitFor("return !document.querySelector('[role=dialog]') && location.pathname.startsWith('/project')", 600000);
    const end = Date.now();
    // The project page settles: its frames are measured a while longer.
    await app.waitFor(`return Date.now() > ${end + SETTLE_MS}`, SETTLE_MS + 10000);
    const times = await pageLogTimes(app);
    const savedAt = times.filter(([, message]) => message.includes("Saving Project [END]")).at(-1)?.[0] ?? end;
    const gaps = await app.execute("return window.__longGaps");
    return {
      seconds: (end - start) / 1000,
      analysed,
      phases: phasesOf(start, analysed, end, times, hostExtractionSeconds(app.dataHome)),
      frameGap: await app.execute("return window.__frameGap"),
      ...gapAfterSave(gaps, savedAt, end),
      peak: Math.max(...webProcesses(app.processGroup).map(peakMegabytes)),
    };
  } finally {
    await app.close();
  }
}

/** The longest frame gap that began after the last save, and when it ended against the project page showing. */
function gapAfterSave(gaps, savedAt, shownAt) {
  const after = gaps.filter(([endedAt, gap]) => endedAt - gap >= savedAt).sort((a, b) => b[1] - a[1]);
  return after.length ? { gapAfterSave: after[0][1], gapEndedAfterShown: after[0][0] - shownAt } : { gapAfterSave: 0, gapEndedAfterShown: null };
}

/** The times (ms since the epoch) and texts of the page's log lines of the run. */
function pageLogTimes(app) {
  return app.execute(`return ${APP_STORE}.getState().outputLogs.map((log) => [new Date(log.date).getTime(), log.message]);`);
}

/** The host's own time for its extraction, from its log line. */
function hostExtractionSeconds(dataHome) {
  const folder = path.join(dataHome, "KestovarByVeltrane", "logs");
  const text = readdirSync(folder).map((name) => readFileSync(path.join(folder, name), "utf8")).join("\n");
  const found = /Extracted .* entries in ([\d.]+) s/.exec(text);
  return found ? Number(found[1]) : null;
}

/** Seconds of each phase after the analysis, from the page's log lines of the run. */
function phasesOf(start, analysed, end, times, hostExtraction) {
  const at = (text) => times.find(([, message]) => message.includes(text))?.[0];
  const marks = [
    ["parts read", at("Finishing Import Pack File [END]")],
    ["extraction and kept copy", at("Unzipping File [END]")],
    ["art loaded", at("Fixing Arts [END]")],
    ["project saved", at("Saving Project [END]")],
    ["project page shown", end],
  ];
  let last = start + analysed * 1000;
  const parts = [`analysis ${analysed.toFixed(2)} s`];
  for (const [label, time] of marks) {
    if (time === undefined) continue;
    parts.push(`${label} +${((time - last) / 1000).toFixed(2)} s`);
    last = time;
  }
  if (hostExtraction !== null) parts.push(`(the host's extraction ${hostExtraction.toFixed(2)} s)`);
  if (process.env.KESTOVAR_BENCH_LOG) for (const [time, message] of times) console.log(`${((time - start) / 1000).toFixed(2).padStart(7)} ${message.slice(0, 140)}`);
  return parts.join(", ");
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const loadAverage = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

/** Unzip and the import in turns, RUNS times; each line gives one turn, the row's figures are their medians. */
async function row(work, label, archive, target) {
  const turns = [];
  for (let turn = 0; turn < RUNS; turn++) {
    const unzip = unzipSeconds(work, archive);
    if (ANCHOR_BINARY) printTurn(`${label} (anchor build)`, archive, unzip, await importThroughTheWindow(archive, ANCHOR_BINARY), target);
    const run = await importThroughTheWindow(archive);
    turns.push({ unzip, run });
    printTurn(label, archive, unzip, run, target);
  }
  const unzip = median(turns.map((turn) => turn.unzip));
  const seconds = median(turns.map((turn) => turn.run.seconds));
  if (RUNS > 1) console.log(`${label}, median of ${RUNS} turns: unzip ${unzip.toFixed(2)} s; import ${seconds.toFixed(2)} s, ${(seconds / unzip).toFixed(2)} x unzip`);
  return { seconds };
}

function printTurn(label, archive, unzip, run, target) {
  console.log(
    `${label}: ${(statSync(archive).size / 1024 / 1024).toFixed(0)} MB archive; unzip ${unzip.toFixed(2)} s; ` +
      `import ${run.seconds.toFixed(2)} s (analysis ${run.analysed.toFixed(2)} s), ${(run.seconds / unzip).toFixed(2)} x unzip (target under ${target} x); ` +
      `longest frame gap ${run.frameGap.toFixed(0)} ms (after the last save ${run.gapAfterSave.toFixed(0)} ms${run.gapEndedAfterShown === null ? "" : `, ending ${run.gapEndedAfterShown.toFixed(0)} ms after the page showed`}); web process peak ${run.peak.toFixed(0)} MB; load average ${loadAverage()}`,
  );
  console.log(`  phases: ${run.phases}`);
}

function archiveOf(work, name, generate, level, extension = name === "world" ? "mcworld" : "mcpack") {
  const folder = path.join(work, name);
  generate(folder);
  const archive = path.join(work, `${name}.${extension}`);
  execFileSync("zip", ["-q", "-r", `-${level}`, archive, "."], {
    cwd: folder,
    maxBuffer: 1 << 26,
  });
  rmSync(folder, { recursive: true });
  return archive;
}

const work = mkdtempSync(path.join(tmpdir(), "kestovar-import-bench-"));
try {
  console.log(`load average at the start: ${loadAverage()}`);
  if (ROWS.includes("world")) await row(work, "world", archiveOf(work, "world", generateWorld, 1), 1.5);
  if (ROWS.includes("texts"))
    await row(
      work,
      "30,000-file add-on with 29 languages of texts",
      archiveOf(work, "texts", (f) => generateAddon(f, 30000), 6, "mcaddon"),
      1,
    );
  if (ROWS.includes("small"))
    await row(
      work,
      "30,000 small files",
      archiveOf(work, "small", (f) => generatePack(f, 30000, 2048), 6),
      3,
    );
  if (ROWS.includes("entries")) {
    const runs = [];
    for (const count of ENTRY_COUNTS) {
      const archive = archiveOf(work, `entries${count}`, (f) => generatePack(f, count, 64), 6);
      runs.push([count, await row(work, `${count.toLocaleString("en")} entries`, archive, 3)]);
      rmSync(archive);
    }
    const [[fewer, a], [more, b] = []] = runs;
    if (b)
      console.log(`time per 1,000 entries: ${((a.seconds / fewer) * 1000).toFixed(3)} s at ${fewer}, ${((b.seconds / more) * 1000).toFixed(3)} s at ${more} (linear: about equal)`);
  }
  console.log(`load average at the end: ${loadAverage()}`);
} finally {
  rmSync(work, { recursive: true, force: true });
}
