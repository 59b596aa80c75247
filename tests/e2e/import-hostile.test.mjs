// Archives built to hurt, picked in the import dialog of the real window: each is refused at the analysis
// with a translated message saying why, within seconds, with nothing written and the web process small,
// while the window keeps painting; the host's extraction refuses the same file for the same reason.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { pickSourceInChooser } from "./chooser.mjs";
import { launchApp, repoRoot } from "./driver.mjs";
import { clickButton, openImportDialog, waitForText } from "./import-dialog.mjs";
import { loadHostileArchives } from "./import-fixtures.mjs";
import { saveScreenshot } from "./screenshots.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";

const { HOSTILE_ARCHIVES } = await loadHostileArchives();
const REFUSALS = JSON.parse(readFileSync(path.join(repoRoot, "ui/i18n/dictionaries/en.json"), "utf8")).pack.errors.import;
const sources = tempFolder("hostile");
const MIB = 1024 * 1024;
let app;
let appData;

before(async () => {
  app = await launchApp({ accessibility: true });
  appData = path.join(app.dataHome, "KestovarByVeltrane");
});
after(async () => {
  await app?.close();
});

/** Bytes of the files below a folder. */
function bytesBelow(folder) {
  if (!existsSync(folder)) return 0;
  return Number(execFileSync("du", ["-sb", folder]).toString().split("\t")[0]);
}

/** The peak resident memory of the application's web processes, in MiB. */
function webProcessPeak() {
  const peaks = [];
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, "utf8");
      const group = Number(readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ")[2]);
      if (/^Name:\s+WebKitWebProces/m.test(status) && group === app.processGroup) peaks.push(Number(/VmHWM:\s+(\d+) kB/.exec(status)[1]) / 1024);
    } catch {
      // ended meanwhile
    }
  }
  return Math.max(...peaks);
}

function hostLog() {
  const logs = path.join(appData, "logs");
  return readdirSync(logs)
    .filter((name) => name.startsWith("kestovar-"))
    .map((name) => readFileSync(path.join(logs, name), "utf8"))
    .join("");
}

for (const hostile of HOSTILE_ARCHIVES) {
  test(`${hostile.name}: refused at the analysis and by the host, saying why`, async () => {
    const file = path.join(sources, hostile.file);
    writeFileSync(file, hostile.make());
    const writtenBefore = bytesBelow(path.join(appData, "Projects"));
    await app.execute("window.__beforeReload = true; location.assign('/')");
    await app.waitFor("return !window.__beforeReload && document.readyState === 'complete'", 30000);
    await openImportDialog(app);
    // Frames from here on: the window must keep painting while the archive is read.
    await app.execute(`window.__frames = 0; window.__frameGap = 0; let last = performance.now();
      const tick = (now) => { window.__frames++; window.__frameGap = Math.max(window.__frameGap, now - last); last = now; requestAnimationFrame(tick); };
      requestAnimationFrame(tick);`);
    await clickButton(app, "Open File");
    await pickSourceInChooser(app, "Open File", file);
    const start = Date.now();
    const message = REFUSALS.archiveRefused.replace("{{reason}}", REFUSALS.refusal[hostile.reason]);
    await waitForText(app, message, 20000);
    const seconds = (Date.now() - start) / 1000;
    const frames = await app.execute("return [window.__frames, window.__frameGap]");
    console.log(`${hostile.name}: refused in ${seconds.toFixed(2)} s, longest frame gap ${frames[1].toFixed(0)} ms, web process peak ${webProcessPeak().toFixed(0)} MiB`);
    await saveScreenshot(app, `import-refused-${hostile.reason}`);
    assert.ok(frames[0] > 0, "the window painted while the archive was read");
    assert.ok(webProcessPeak() < 512, "the web process stayed under 512 MiB");
    // The dialog stays usable for the next file.
    assert.equal(await app.execute(`return [...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent.trim() === "Open File").disabled`), false);

    // The host, asked to extract the same file anyway, refuses it for the same reason and writes nothing.
    const target = path.join(appData, "Projects", "hostile-target");
    const answer = await app.invoke("decompress_zip_file", { filePath: file, fileTargetPath: target, deleteFile: false });
    assert.deepEqual(answer, { ok: true, value: { reason: hostile.reason, values: {} } });
    assert.ok(hostLog().includes(`Not extracting ${file}: ${REFUSALS.refusal[hostile.reason]}`), "the host log names the same reason");
    assert.equal(existsSync(target), false);
    assert.ok(bytesBelow(path.join(appData, "Projects")) - writtenBefore < 64 * MIB, "under 64 MiB written");
  });
}
