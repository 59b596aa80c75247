// Failures told with their reason in the real window: an archive with a damaged entry (a bad CRC, cut short, a
// local header naming another method) is refused by the import, naming the entry, with nothing kept; a disk too
// small for the import or the package, and a read-only target for the package, say so after the message. The
// same in French. Tests that need a tmpfs skip, saying why, where one cannot be mounted.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { deflateRawSync } from "node:zlib";
import { after, before, describe, test } from "node:test";
import { pickSourceInChooser } from "./chooser.mjs";
import { launchApp, repoRoot } from "./driver.mjs";
import { waitForText } from "./import-dialog.mjs";
import { loadHostileArchives, loadImportFixtures } from "./import-fixtures.mjs";
import { importWindow } from "./import-window.mjs";
import { answerSaveDialog, injectHarness } from "./packaging-support.mjs";
import { saveScreenshot } from "./screenshots.mjs";

const fixtures = await loadImportFixtures();
const { rawZip, stored } = await loadHostileArchives();
const dictionary = (language) => JSON.parse(readFileSync(path.join(repoRoot, `ui/i18n/dictionaries/${language}.json`), "utf8"));
const EN = dictionary("en");
const FR = dictionary("fr");
const fill = (text, values) => Object.entries(values).reduce((found, [key, value]) => found.split(`{{${key}}}`).join(value), text);
/** The message followed by the reason, as the page joins them. */
const withReason = (words, message, reason, values = {}) =>
  fill(words.bw.hostReason.withReason, { message: message.replace(/\.$/, ""), reason: fill(words.bw.hostReason[reason], values) });

/** Mounts a tmpfs of these options at `folder`; answers why not when it cannot, null once mounted. */
function mountTmpfs(folder, options) {
  mkdirSync(folder, { recursive: true });
  try {
    execFileSync("mount", ["-t", "tmpfs", "-o", options, "tmpfs", folder], { stdio: "pipe" });
    return null;
  } catch (error) {
    return `cannot mount a tmpfs at ${folder} (${String(error.stderr || error.message).trim()}); run as root where mounting works`;
  }
}
const unmount = (folder) => execFileSync("umount", [folder]);

/** Bytes that do not compress. */
function noise(size) {
  const bytes = new Uint8Array(size);
  let state = 12345;
  for (let i = 0; i < size; i++) {
    state = (state * 1103515245 + 12345) >>> 0;
    bytes[i] = state >>> 24;
  }
  return bytes;
}

const crc32 = (bytes) => {
  let crc = 0xffffffff;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return (crc ^ 0xffffffff) >>> 0;
};

const TEXTS = [stored("manifest.json", fixtures.manifest("resources")), stored("texts/en_US.lang", fixtures.lang("Damaged"))];
const STONE = noise(20000);
const deflatedStone = () => ({ name: "textures/stone.png", data: deflateRawSync(STONE), method: 8, crc: crc32(STONE), size: STONE.length });

// Each with its damaged entry "textures/stone.png"; the page's analysis reads only the texts, so the host meets it.
const DAMAGED = [
  ["a bad CRC", () => rawZip([...TEXTS, { ...deflatedStone(), crc: crc32(STONE) ^ 1 }])],
  [
    "an entry cut short",
    () => {
      const whole = deflatedStone();
      return rawZip([...TEXTS, { ...whole, data: whole.data.subarray(0, whole.data.length >> 1) }]);
    },
  ],
  [
    "a local header naming another method",
    () => {
      const local = { name: "textures/stone.png", data: STONE, method: 0, crc: crc32(STONE), size: STONE.length };
      // The directory says Deflate where the local header says stored.
      return rawZip([...TEXTS, local], (offsets) => [...TEXTS, { ...local, method: 8 }].map((entry, i) => [entry, offsets[i]]));
    },
  ],
];

function filesBelow(folder) {
  if (!existsSync(folder)) return [];
  return readdirSync(folder, { recursive: true });
}

describe("in English", () => {
  const importer = importWindow("failure-reasons");

  test("a disk too small for the import says how much it needs and keeps no project", async (t) => {
    const refusal = mountTmpfs(importer.projects, "size=1m");
    if (refusal) return t.skip(refusal);
    try {
      const source = path.join(importer.sources, "Big.mcpack");
      writeFileSync(source, rawZip([...TEXTS, { name: "textures/big.png", data: noise(3 << 20), method: 0, crc: 0, size: 3 << 20 }]));
      await importer.analyseSource(source, false);
      await importer.app.execute("[...document.querySelectorAll('[role=dialog] button')].find((b) => b.textContent.trim() === 'Import').click()");
      const start = withReason(EN, EN.bw.unzippingFileError, "would_not_fit", { needed: "@", free: "@" }).split("@")[0];
      await waitForText(importer.app, start, 60000);
      const shown = await importer.app.execute("return document.body.textContent");
      assert.match(shown, /Error while unzipping File: it needs about \d+\.\d MiB and the disk has \d\.\d MiB free\./);
      await saveScreenshot(importer.app, "import-disk-full-en");
      assert.deepEqual(filesBelow(importer.projects), [], "no project folder left");
    } finally {
      unmount(importer.projects);
    }
  });

  for (const [name, make] of DAMAGED) {
    test(`an archive with ${name} is refused naming the entry, with nothing kept`, async () => {
      const source = path.join(importer.sources, `Damaged ${name}.mcpack`);
      writeFileSync(source, make());
      const known = new Set(importer.projectFolders());
      await importer.analyseSource(source, false);
      await importer.app.execute("[...document.querySelectorAll('[role=dialog] button')].find((b) => b.textContent.trim() === 'Import').click()");
      const message = withReason(EN, EN.bw.unzippingFileError, "damaged_entry", { entry: "textures/stone.png" });
      await waitForText(importer.app, message, 60000);
      assert.equal(await importer.app.execute("return document.body.textContent.includes(arguments[0])", EN.bw.unzippedFile), false);
      await saveScreenshot(importer.app, `import-damaged-${name.replaceAll(" ", "-")}-en`);
      assert.deepEqual(
        importer.projectFolders().filter((folder) => !known.has(folder)),
        [],
        "no project of the failed import",
      );
    });
  }
});

const startButton = (words) => `[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(words.pack.startPackaging)})`;
const TOASTS = "return [...document.querySelectorAll('[data-sonner-toast]')].map((toast) => toast.textContent).join('\\n')";

/** Opens a complete world project, its world a kept archive of 4 MiB, on the package step; answers its work tree. */
async function openWorldOnPackageStep(app, words) {
  await app.execute("window.next.router.push('/')");
  await app.waitFor("return location.pathname === '/'");
  const { ok, error } = await app.evaluate("return await kv.openInApplication(args[0], args[1]);", "world", { worldMegabytes: 4 });
  assert.ok(ok, error);
  await app.execute("window.next.router.push('/project/package/')");
  await app.waitFor(`return location.pathname === '/project/package/' && Boolean(${startButton(words)})`, 20000);
  const { value: uuid } = await app.evaluate("return (await kv.applicationStore()).getState().project.uuid;");
  return path.join(app.dataHome, "KestovarByVeltrane", "Projects", uuid, "out");
}

async function startPackagingInto(app, words, archive) {
  await app.execute(`${startButton(words)}.click()`);
  await answerSaveDialog(archive);
}

/** Opens a complete world project on the package step and starts packaging into `archive`. */
async function packageInto(app, words, archive) {
  await openWorldOnPackageStep(app, words);
  await startPackagingInto(app, words, archive);
}

/**
 * A run whose work tree is a tmpfs too small for the world's kept archive shows the world writer's message
 * followed by the host's reason. Skips where none mounts.
 */
async function unpackingRefused(t, app, words, screenshot) {
  const workTree = await openWorldOnPackageStep(app, words);
  const refusal = mountTmpfs(workTree, "size=1m");
  if (refusal) return t.skip(refusal);
  const archive = path.join(app.dataHome, "packages", `${screenshot}.zip`);
  mkdirSync(path.dirname(archive), { recursive: true });
  try {
    await startPackagingInto(app, words, archive);
    const [start, between] = withReason(words, words.pack.errors.packaging.failedToSaveWorldFile, "would_not_fit", { needed: "@", free: "@" }).split("@");
    await waitForText(app, start, 120000);
    assert.match(await app.execute(TOASTS), new RegExp(`${start}\\d+\\.\\d MiB${between}\\d\\.\\d MiB`));
    await saveScreenshot(app, screenshot);
    assert.equal(existsSync(archive), false, "no package of the failed run");
  } finally {
    await app.waitFor(`return Boolean(${startButton(words)})`, 20000);
    unmount(workTree);
  }
}

/** A packaging run into a tmpfs mounted with `options` shows the message with `reason`; skips where none mounts. */
async function packagingRefused(t, app, words, reason, options, screenshot) {
  const folder = path.join(app.dataHome, "targets", `${reason}-${words === EN ? "en" : "fr"}`);
  const refusal = mountTmpfs(folder, options);
  if (refusal) return t.skip(refusal);
  try {
    await packageInto(app, words, path.join(folder, "Packaged.zip"));
    await waitForText(app, withReason(words, words.pack.errors.packaging.archiveNotWritten, reason), 120000);
    await saveScreenshot(app, screenshot);
    assert.deepEqual(filesBelow(folder), [], "no archive and no part file");
  } finally {
    unmount(folder);
  }
}

describe("what the analysis or the warning tells", () => {
  const importer = importWindow("failure-reasons-told");

  test("a password-protected archive is told as such, not as one holding no pack", async () => {
    const source = path.join(importer.sources, "Secret.mcpack");
    writeFileSync(source, rawZip([TEXTS[0], { ...TEXTS[1], flags: 1 }]));
    await importer.chooseSource(source, false);
    await waitForText(importer.app, fill(EN.pack.errors.import.archiveRefused, { reason: EN.pack.errors.import.refusal.encrypted }));
    await saveScreenshot(importer.app, "import-encrypted-en");
  });

  test("an entry whose name part is longer than 255 bytes is named in the warning", async () => {
    const source = path.join(importer.sources, "Long.mcpack");
    const long = `textures/${"n".repeat(256)}.png`;
    writeFileSync(source, rawZip([...TEXTS, stored(long, "x"), stored("textures/fine.png", "x")]));
    const { folder } = await importer.importSource(source, false);
    const entry = fill(EN.pack.warnings.import.leftOutEntry, { reason: EN.pack.warnings.import.leftOutReason.name_too_long, name: "@" }).split("@");
    await waitForText(importer.app, entry[1]);
    assert.match(await importer.app.execute("return document.body.textContent"), /Imported, but one entry was not: “textures\/n+…n+\.png” \(a part of its name is longer than 255 bytes\)\./);
    await saveScreenshot(importer.app, "import-name-too-long-en");
    assert.ok(filesBelow(path.join(folder, "out")).some((file) => file.endsWith("fine.png")));
  });
});

describe("packaging onto a disk that cannot take it", () => {
  let app;
  before(async () => {
    app = await launchApp();
    await app.waitFor("return document.querySelectorAll('[data-tile]').length === 6", 30000);
    await injectHarness(app);
  });
  after(async () => app?.close());

  test("says the disk is full after its message", (t) => packagingRefused(t, app, EN, "no_space", "size=1m", "package-no-space-en"));
  test("says the disk is read-only after its message", (t) => packagingRefused(t, app, EN, "read_only", "size=1m,ro", "package-read-only-en"));
  test("a world that cannot be unpacked into the work tree says why after the writer's message", (t) => unpackingRefused(t, app, EN, "package-world-unpack-en"));
});

describe("in French", () => {
  let app;
  before(async () => {
    app = await launchApp({ accessibility: true });
    await app.waitFor("return document.querySelectorAll('[data-tile]').length === 6", 30000);
    await injectHarness(app);
    await app.evaluate("return await kv.setApplicationLanguage('fr');");
  });
  after(async () => app?.close());

  test("packaging onto a full disk says so", (t) => packagingRefused(t, app, FR, "no_space", "size=1m", "package-no-space-fr"));
  test("a world that cannot be unpacked says why", (t) => unpackingRefused(t, app, FR, "package-world-unpack-fr"));

  test("a damaged entry is named", async () => {
    const source = path.join(app.dataHome, "Damaged.mcpack");
    writeFileSync(source, DAMAGED[0][1]());
    const press = (text, inDialog) =>
      app.waitFor(
        `const b = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === ${JSON.stringify(text)} && !b.disabled && Boolean(b.closest("[role=dialog]")) === ${inDialog}); b?.click(); return Boolean(b);`,
        30000,
      );
    await app.execute("window.__beforeReload = true; location.assign('/')");
    await app.waitFor("return !window.__beforeReload && document.readyState === 'complete'", 30000);
    await press(FR.home.importPackage, false);
    await waitForText(app, FR.pack.import.modalImportMainTitle);
    await press(FR.pack.import.openFile, true);
    await pickSourceInChooser(app, "Open File", source);
    await waitForText(app, FR.pack.import.analysisResults, 60000);
    await press(FR.pack.import.importAction, true);
    await waitForText(app, withReason(FR, FR.bw.unzippingFileError, "damaged_entry", { entry: "textures/stone.png" }), 60000);
    await saveScreenshot(app, "import-damaged-fr");
  });
});
