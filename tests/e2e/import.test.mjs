// Imports through the dialog of the real window: every generated layout and every real sample gives its
// project and work tree on disk; a broken archive shows its error and leaves the dialog usable.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { pickSourceInChooser } from "./chooser.mjs";
import { launchApp, repoRoot } from "./driver.mjs";
import { chooseImportSource, clickButton, waitForText } from "./import-dialog.mjs";
import { loadImportFixtures, writeSource } from "./import-fixtures.mjs";
import { saveScreenshot } from "./screenshots.mjs";

const SAMPLES = path.resolve(repoRoot, "../shared/fixtures");
const HAVE_SAMPLES = existsSync(SAMPLES);

const fixtures = await loadImportFixtures();
const sources = mkdtempSync(path.join(tmpdir(), "kestovar-import-sources-"));
let app;
let projects;

before(async () => {
  app = await launchApp();
  projects = path.join(app.dataHome, "KestovarByVeltrane", "Projects");
});
after(async () => {
  await app?.close();
});

const projectFolders = () => (existsSync(projects) ? readdirSync(projects) : []);

const chooseSource = (sourcePath, folder) => chooseImportSource(app, sourcePath, folder);

/** Imports the source through the dialog; answers the new project's folder and its record. */
async function importSource(sourcePath, folder) {
  const known = new Set(projectFolders());
  await chooseSource(sourcePath, folder);
  await waitForText(app, "Analysis Results", 60000);
  await clickButton(app, "Import", { inDialog: true });
  await app.waitFor("return !document.querySelector('[role=dialog]')", 120000);
  const created = projectFolders().filter((name) => !known.has(name));
  assert.equal(created.length, 1, "one new project folder");
  const folderPath = path.join(projects, created[0]);
  return { folder: folderPath, record: JSON.parse(readFileSync(path.join(folderPath, "project.json"), "utf8")) };
}

const nameOf = (part) => (part ? (part.texts[part.defaultLangIndex]?.packName ?? "") : undefined);

function partNames(record) {
  const found = {
    world: nameOf(record.worldPack?.world),
    dynamicWorld: nameOf(record.dynamicWorldPack?.world),
    worldBehaviorPack: nameOf(record.worldPack?.behaviorPack ?? record.dynamicWorldPack?.behaviorPack),
    worldResourcePack: nameOf(record.worldPack?.resourcePack ?? record.dynamicWorldPack?.resourcePack),
    addonBehaviorPack: nameOf(record.addonPack?.behaviorPack),
    addonResourcePack: nameOf(record.addonPack?.resourcePack),
    texturePack: nameOf(record.texturePack),
    skinPack: nameOf(record.skinPack),
  };
  return Object.fromEntries(Object.entries(found).filter(([, name]) => name !== undefined));
}

function assertWorkTree(folder, files) {
  for (const file of files) assert.ok(existsSync(path.join(folder, "out", file)), `out/${file}`);
}

describe("every generated layout", () => {
  for (const layout of fixtures.LAYOUT_CASES) {
    test(layout.name, async () => {
      const sourcePath = await writeSource(fixtures, path.join(sources, layout.name.replace(/\W+/g, "-")), layout);
      const { folder, record } = await importSource(sourcePath, layout.kind === "folder");
      assert.equal(record.packType, layout.packType);
      assert.deepEqual(partNames(record), layout.parts);
      assertWorkTree(folder, layout.workTree);
    });
  }
});

const SAMPLE_CASES = [
  { sample: "samples/SampleParkourWorld.mcworld", packType: "world", workTree: ["Content/world_template/level.dat", "Content/world_template/db/CURRENT", "Content/world_template/world_icon.jpeg"] },
  {
    sample: "samples/mclive2022.mcaddon",
    packType: "add_on",
    workTree: ["Content/behavior_packs/MCLive2022BP/manifest.json", "Content/behavior_packs/MCLive2022BP/entities/robot.behavior.json", "Content/resource_packs/MCLive2022RP/texts/en_US.lang"],
  },
  { sample: "samples/ParticlesExamples1.19.mcpack", packType: "texture", workTree: ["Content/resource_packs/ParticlesExamples1.19.mcpack/manifest.json"] },
  { sample: "samples/skins.mcpack", packType: "skin", workTree: ["Content/skin_pack/skins.json", "Content/skin_pack/skin_example.png"], skins: ["Sample Skin"] },
  { sample: "creator-tools/sample_skins_good", packType: "skin", workTree: ["Content/skin_pack/steve_skin.png", "Content/skin_pack/alex_skin.png"], skins: ["Test Skin 1 (Steve Model)", "Test Skin 2 (Alex Model)"] },
  { sample: "creator-tools/aop_mobwt", packType: "world", workTree: ["Content/world_template/level.dat", "Content/world_template/behavior_packs/aop_mobwbp/manifest.json"] },
  { sample: "creator-tools/aop_mobsbp", packType: "add_on", workTree: ["Content/behavior_packs/aop_mobsbp/manifest.json"] },
  { sample: "creator-tools/aop_mobsrp", packType: "texture", workTree: ["Content/resource_packs/aop_mobsrp/manifest.json"] },
];

describe(`the real samples${HAVE_SAMPLES ? "" : " (skipped: ../shared/fixtures is absent)"}`, { skip: !HAVE_SAMPLES }, () => {
  for (const sample of SAMPLE_CASES) {
    test(sample.sample, async () => {
      const sourcePath = path.join(SAMPLES, sample.sample);
      const { folder, record } = await importSource(sourcePath, !sample.sample.includes("."));
      assert.equal(record.packType, sample.packType);
      assertWorkTree(folder, sample.workTree);
      if (sample.skins) assert.deepEqual(record.skinPack.skinList.map((skin) => skin.name), sample.skins);
      if (sample.sample.endsWith(".mcworld")) await saveScreenshot(app, "import-after-mcworld");
    });
  }
});

test("a broken archive shows its error and the dialog stays usable", async () => {
  const broken = path.join(sources, "Broken.mcworld");
  writeFileSync(broken, Buffer.from("PK\u0003\u0004 this is not really an archive"));
  await chooseSource(broken, false);
  await waitForText(app, "The selected file is not an archive that can be imported");
  await saveScreenshot(app, "import-dialog-error");
  assert.equal(await app.execute(`return [...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent.trim() === "Open File").disabled`), false);
  const good = await writeSource(fixtures, path.join(sources, "after-broken"), fixtures.LAYOUT_CASES.find((c) => c.source === "FlatRP.mcpack"));
  await clickButton(app, "Open File");
  await pickSourceInChooser("Open File", good);
  await waitForText(app, "Analysis Results");
});

test("a symbolic link in an imported folder brings nothing from outside it", async () => {
  const outside = path.join(sources, "outside-secret.txt");
  writeFileSync(outside, "secret");
  const folder = path.join(sources, "LinkedPack");
  mkdirSync(path.join(folder, "texts"), { recursive: true });
  writeFileSync(path.join(folder, "manifest.json"), fixtures.manifest("resources"));
  writeFileSync(path.join(folder, "texts", "en_US.lang"), fixtures.lang("Linked"));
  symlinkSync(outside, path.join(folder, "secret.txt"));
  const { folder: project } = await importSource(folder, true);
  const copied = path.join(project, "out", "Content", "resource_packs", "LinkedPack", "secret.txt");
  assert.equal(existsSync(copied), false, "the link's target was not copied");
  assert.ok(existsSync(path.join(project, "out", "Content", "resource_packs", "LinkedPack", "manifest.json")));
});
