// Packaging in the real window, on the real host: a complete project of every pack type is packaged
// (the save dialog answered as a user does), the archive is read back and checked entry by entry
// against the submission layout and the community schemas, imported again part by part and packaged again.
import assert from "node:assert/strict";
import { cpSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { launchApp, repoRoot } from "./driver.mjs";
import { answerSaveDialog, archiveProblems, injectHarness, readArchive } from "./packaging-support.mjs";
import { assertValidates } from "./validator.mjs";
import { TYPES } from "../../ui/tests/pages/packaging-layouts.mjs";
import { submissionSchemas } from "../../ui/tests/pages/packaging-support.mjs";

let app;
let appData;
let schemas;

before(async () => {
  app = await launchApp();
  appData = path.join(app.dataHome, "KestovarByVeltrane");
  mkdirSync(path.join(appData, "packages"), { recursive: true });
  await app.waitFor("return Boolean(document.querySelector('h1'))", 30000);
  await injectHarness(app);
  schemas = await submissionSchemas();
});
after(async () => app?.close());

const parents = (name) => {
  const segments = name.split("/");
  return segments.slice(1).map((_, depth) => `${segments.slice(0, depth + 1).join("/")}/`);
};

/** Packages the project open in the harness into `archive`; answers the run's summary. */
async function packageOpenProject(archive) {
  await app.execute("return kv.startPackaging();");
  try {
    await answerSaveDialog(archive);
  } catch (error) {
    const run = (await app.evaluate("return await kv.finished();")).value;
    throw new Error(`${error.message}; the run said ${JSON.stringify([...run.toasts, ...run.logs.filter((line) => line.startsWith("[ERROR]"))])}`);
  }
  const run = await app.evaluate("return await kv.finished();");
  assert.ok(run.ok, run.error);
  return run.value;
}

/** What a part carries into the submission: its texts, its manifest's identity and version, its folder (with or without a final "/"). */
const partRecord = (part) =>
  part && {
    texts: part.texts.map((t) => [t.packTextLanguage, t.packName, t.packDescription]),
    uuid: part.manifest.header.uuid,
    version: part.manifest.header.version,
    folderName: part.folderName?.replace(/\/$/, ""),
  };

/** A skin pack's texts with each skin's name in that language, and what its manifest says of the pack. */
const skinPackRecord = (pack) =>
  pack && {
    texts: pack.texts.map((t) => [t.packTextLanguage, t.packName, t.translations.map((line) => [line.key.split(".").pop(), line.value])]),
    manifest: [pack.manifest.format_version, pack.manifest.header.description, pack.manifest.header.min_engine_version],
  };

/** Every part of a project, each on its own; the texture pack's folder is the one its run names. */
function partsOf(record) {
  const world = record.worldPack ?? record.dynamicWorldPack;
  const texture = record.texturePack && { ...partRecord(record.texturePack), folderName: undefined };
  return {
    world: partRecord(world?.world),
    behaviorPack: partRecord(world?.behaviorPack),
    resourcePack: partRecord(world?.resourcePack),
    texturePack: texture,
    skinPack: skinPackRecord(record.skinPack),
    addonBehaviorPack: partRecord(record.addonPack?.behaviorPack),
    addonResourcePack: partRecord(record.addonPack?.resourcePack),
  };
}

/** The numbers of the screenshots of an art list, in the list's order. */
const shotNumbers = (arts) => (arts ?? []).map((entry) => Number(/_(\d+)\.[a-z]+$/i.exec(entry.path ?? "")?.[1]));

/**
 * The generated projects hold stand-in bytes for a world's level.dat and database, not a world: the
 * validator's world-data check runs on the real samples only.
 */
const GENERATED_CONTENT_EXCLUSIONS = ["WORLDDATA"];

/** Findings on what the generated projects hold, a rule for the creator's content that no writer could meet. */
const GENERATED_CONTENT_FINDINGS = {
  "TEXTUREIMAGE:462": "a mashup's texture pack must replace most vanilla textures; the generated one holds a single stand-in texture",
};

// Packaged again after the import, a texture_skin project takes its run name from the imported texture pack's
// folder, not from its skin pack: the skin pack and the art are named anew.
const RENAMED_AFTER_IMPORT = { texture_skin: "the run name comes from the imported texture pack's folder" };

/** Images are encoded again when a project is packaged; every other file must come back byte for byte. */
const isImage = (name) => /\.(png|jpe?g)$/i.test(name);

/** Packages a complete project of the type; answers the run's summary and the archive's entries. */
async function packageType(packType, options = {}) {
  const archive = path.join(appData, "packages", `${packType}.zip`);
  const { value: opened, ok, error } = await app.evaluate("return await kv.openWindowRun(args[0], args[1]);", packType, options);
  assert.ok(ok, error);
  const run = await packageOpenProject(archive);
  return { run, archive, uuid: opened.uuid, entries: run.flags.outputZipFile ? await readArchive(archive) : [] };
}

describe("every pack type in the real window", () => {
  for (const [packType, , expected] of TYPES) {
    test(`${packType}: the archive holds the submission entry by entry; from it and from its unpacked tree the project imports again part by part and packages the same`, async (t) => {
      const { run, archive, entries } = await packageType(packType);
      const errors = run.logs.filter((line) => line.startsWith("[ERROR]"));
      assert.equal(run.flags.outputZipFile, archive, JSON.stringify(errors));
      assert.equal(run.flags.packagingError, false);
      assert.ok(run.toasts.some((toast) => toast.id === "packaged-successfully" && toast.type === "success"));

      const dynamic = packType.startsWith("dynamic");
      const files = expected.filter((name) => !(dynamic && name.includes("/db/")));
      assert.deepEqual(entries.filter((e) => !e.folder).map((e) => e.name).sort(), [...new Set(files)].sort());
      assert.deepEqual(entries.filter((e) => e.folder).map((e) => e.name).sort(), [...new Set(files.flatMap(parents))].sort());
      assert.deepEqual(archiveProblems(entries, { dynamic }), []);
      await assertValidates(t, archive, { exclude: GENERATED_CONTENT_EXCLUSIONS, findings: GENERATED_CONTENT_FINDINGS });

      const uuids = [];
      for (const entry of entries.filter((e) => e.name.endsWith(".json"))) {
        const json = JSON.parse(entry.bytes.toString("utf8"));
        schemas.check(entry.name, json);
        if (entry.name.endsWith("manifest.json")) uuids.push(json.header.uuid, ...json.modules.map((m) => m.uuid));
      }
      assert.equal(new Set(uuids).size, uuids.length);

      // The submission comes back from the archive and from its tree unpacked into a folder.
      const tree = path.join(appData, "packages", `${packType}-tree`);
      for (const entry of entries) {
        if (entry.folder) mkdirSync(path.join(tree, entry.name), { recursive: true });
        else writeFileSync(path.join(tree, entry.name), entry.bytes);
      }
      for (const [source, isFolder] of [[archive, false], [tree, true]]) {
        const again = await app.evaluate("return await kv.importSource(args[0], 'NORMAL', args[1]);", source, isFolder);
        assert.ok(again.ok, again.error);
        assert.equal(again.value.error, null, JSON.stringify(again.value.error));
        const back = again.value.project;
        const sent = run.project;
        for (const part of ["worldPack", "dynamicWorldPack", "skinPack", "texturePack", "addonPack"]) {
          assert.equal(Boolean(back[part]), Boolean(sent[part]), `${part} comes back from ${source}`);
        }
        assert.equal(back.packType, packType);
        assert.deepEqual(partsOf(back), partsOf(sent));
        const shots = shotNumbers(back.arts.storeArts);
        assert.deepEqual(shots, [...shots].sort((a, b) => a - b), `store screenshots come back in their order from ${source}`);
        assert.ok(shots.length > 0 && !shots.some(Number.isNaN), `store screenshots come back from ${source}`);
        if (sent.skinPack) assert.equal(back.skinPack.skinsJSON.skins.length, sent.skinPack.skinList.length);
        if (sent.texturePack) {
          const folder = `${back.texturePack.filePath}/`;
          assert.ok(entries.some((e) => e.name === `${folder}manifest.json`), `the texture pack comes back from ${folder}`);
        }

        if (RENAMED_AFTER_IMPORT[packType]) {
          t.diagnostic(`not packaged again: ${RENAMED_AFTER_IMPORT[packType]}`);
          continue;
        }
        const repackaged = await packageOpenProject(path.join(appData, "packages", `${packType}-again-${isFolder ? "folder" : "archive"}.zip`));
        assert.equal(repackaged.flags.packagingError, false, JSON.stringify(repackaged.logs.filter((line) => line.startsWith("[ERROR]"))));
        const entriesAgain = await readArchive(repackaged.flags.outputZipFile);
        const contentOf = (list) => list.filter((e) => !e.folder).map((e) => [e.name, isImage(e.name) ? "image" : e.bytes.toString("base64")]).sort();
        assert.deepEqual(contentOf(entriesAgain), contentOf(entries), `packaged again after the import from ${source}`);
      }
    });
  }
});

const fixtures = path.join(repoRoot, "..", "shared", "fixtures");
const SAMPLES = [
  // [source, folder?, pack type, entries the archive holds beside what packaging writes]
  ["samples/SampleParkourWorld.mcworld", false, "world", ["Content/world_template/level.dat", "Content/world_template/db/CURRENT", "Content/world_template/db/000798.ldb"]],
  ["samples/mclive2022.mcaddon", false, "add_on", ["Content/behavior_packs/MCLive2022BP/entities/robot.behavior.json"]],
  ["samples/ParticlesExamples1.19.mcpack", false, "texture", ["particles/example_spiral.json"]],
  ["creator-tools/aop_mobwt", true, "world", ["Content/world_template/level.dat", "Content/world_template/behavior_packs/aop_mobwbp/manifest.json"]],
];

describe("the real samples, imported and packaged in the real window", { skip: !existsSync(fixtures) && `the shared fixtures are not in ${fixtures}` }, () => {
  for (const [source, isFolder, packType, holds] of SAMPLES) {
    test(`${source}: imports as ${packType}, packages into a valid submission and imports again`, async (t) => {
      const copy = path.join(appData, "samples", path.basename(source));
      cpSync(path.join(fixtures, source), copy, { recursive: true });
      const imported = await app.evaluate("return await kv.importSource(args[0], 'NORMAL', args[1]);", copy, isFolder);
      assert.ok(imported.ok, imported.error);
      assert.equal(imported.value.error, null, JSON.stringify(imported.value.error));
      assert.equal(imported.value.project.packType, packType);
      await app.evaluate("return await kv.completeImported();");

      const archive = path.join(appData, "packages", `sample-${path.basename(source)}.zip`);
      const run = await packageOpenProject(archive);
      assert.equal(run.flags.outputZipFile, archive, JSON.stringify(run.logs.filter((line) => line.startsWith("[ERROR]"))));
      const entries = await readArchive(archive);
      assert.deepEqual(archiveProblems(entries), []);
      const names = entries.map((entry) => entry.name);
      for (const name of holds) assert.ok(names.some((entry) => entry === name || entry.endsWith(`/${name}`)), `${name} in ${names.join(", ")}`);
      for (const entry of entries.filter((e) => e.name.endsWith(".json") && /manifest|skins|languages|world_/.test(e.name))) {
        schemas.check(entry.name, JSON.parse(entry.bytes.toString("utf8")));
      }
      await assertValidates(t, archive);

      const again = (await app.evaluate("return await kv.importSource(args[0]);", archive)).value;
      assert.equal(again.error, null);
      assert.equal(again.project.packType, packType);
    });
  }
});

describe("an add-on whose names use \"\\\" between segments", { skip: !existsSync(fixtures) && `the shared fixtures are not in ${fixtures}` }, () => {
  test("packages the same archive as its \"/\" twin", async () => {
    const { loadImportFixtures } = await import("./import-fixtures.mjs");
    const { withBackslashes } = await loadImportFixtures();
    const slashes = readFileSync(path.join(fixtures, "samples/mclive2022.mcaddon"));
    const packaged = [];
    for (const [twin, bytes] of [["slash", slashes], ["backslash", await withBackslashes(slashes)]]) {
      const source = path.join(appData, "samples", twin, "mclive2022.mcaddon");
      mkdirSync(path.dirname(source), { recursive: true });
      writeFileSync(source, bytes);
      const imported = await app.evaluate("return await kv.importSource(args[0], 'NORMAL', false);", source);
      assert.ok(imported.ok, imported.error);
      assert.equal(imported.value.error, null, JSON.stringify(imported.value.error));
      await app.evaluate("return await kv.completeImported();");
      const archive = path.join(appData, "packages", `twin-${twin}.zip`);
      const run = await packageOpenProject(archive);
      assert.equal(run.flags.outputZipFile, archive);
      packaged.push(await readArchive(archive));
    }
    assert.ok(packaged[0].some((entry) => entry.name === "Content/behavior_packs/MCLive2022BP/entities/robot.behavior.json"));
    assert.deepEqual(packaged[1].map((entry) => entry.name), packaged[0].map((entry) => entry.name));
    for (const [i, entry] of packaged[0].entries()) assert.ok(entry.folder || entry.bytes.equals(packaged[1][i].bytes), entry.name);
  });
});

test("an add-on holding its packs zipped again packages each pack from its folder", async () => {
  const { loadImportFixtures } = await import("./import-fixtures.mjs");
  const { pack, zipOf } = await loadImportFixtures();
  const source = path.join(appData, "samples", "nested", "Nested.mcaddon");
  mkdirSync(path.dirname(source), { recursive: true });
  writeFileSync(source, await zipOf({ "Nested BP.mcpack": await zipOf(pack("", "data", "Nested BP")), "Nested RP.mcpack": await zipOf(pack("", "resources", "Nested RP")) }));
  const imported = await app.evaluate("return await kv.importSource(args[0], 'NORMAL', false);", source);
  assert.ok(imported.ok, imported.error);
  assert.equal(imported.value.error, null, JSON.stringify(imported.value.error));
  assert.equal(imported.value.project.packType, "add_on");
  await app.evaluate("return await kv.completeImported();");
  const archive = path.join(appData, "packages", "nested.zip");
  const run = await packageOpenProject(archive);
  assert.equal(run.flags.outputZipFile, archive, JSON.stringify(run.logs.filter((line) => line.startsWith("[ERROR]"))));
  const entries = await readArchive(archive);
  assert.deepEqual(archiveProblems(entries), []);
  const names = entries.map((entry) => entry.name);
  for (const name of ["behavior_packs/Nested BP/entities/mob.json", "resource_packs/Nested RP/textures/blocks/stone.png"]) {
    assert.ok(names.some((entry) => entry.endsWith(name)), `${name} in ${names.join(", ")}`);
  }
});
