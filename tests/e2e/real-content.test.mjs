// Every pack type the home page offers, made from the real sample content as a creator makes it in the real
// window: tiles and Start, content brought in through the import dialog (from the home page or a part's Load
// button) and the file chooser, skins and art through the page's file inputs, packaged from the package step
// with the save dialog answered. Each archive is validated, imported again through the home page's dialog,
// and the project that comes back is compared with the one that was packaged.
import assert from "node:assert/strict";
import { chmodSync, cpSync, existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import { dialogShown, pickSourceInChooser } from "./chooser.mjs";
import { launchApp, repoRoot } from "./driver.mjs";
import { clickButton, openImportDialog, waitForText } from "./import-dialog.mjs";
import { answerSaveDialog, readArchive } from "./packaging-support.mjs";
import { saveScreenshot } from "./screenshots.mjs";
import { assertValidates } from "./validator.mjs";
import { APP_STORE } from "../../ui/tests/support/test-hooks.mjs";
import { generatedSkin } from "../../ui/tests/generated-skins.mjs";
import { pngBytes } from "../../ui/tests/pages/art-page-support.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";
import { waitFor } from "../../ui/tests/support/wait-for.mjs";

const fixtures = path.join(repoRoot, "..", "shared", "fixtures");
const sample = (name) => (path.isAbsolute(name) ? name : path.join(fixtures, name));
const art = (name) => sample(`creator-tools/art/aopwmoremobs_${name}.jpg`);

const images = tempFolder("real-art");
function madeFile(name, bytes) {
  const file = path.join(images, name);
  if (!existsSync(file)) writeFileSync(file, bytes);
  return file;
}
/** An image made here where the samples hold none of the size a slot asks for; each of its own colour. */
const madeImage = (name, width, height, colour) => madeFile(name, pngBytes(width, height, colour));
const madeSkin = (name, options) => madeFile(name, generatedSkin(options));

/** A copy of a sample world template whose manifest allows a random seed; answers its path. */
function dynamicCopyOf(world) {
  const copy = path.join(images, `${path.basename(world)} dynamic`);
  cpSync(sample(world), copy, { recursive: true });
  const manifestPath = path.join(copy, "manifest.json");
  const manifest = JSON.parse(readFileSync(manifestPath, "utf8"));
  manifest.header.allow_random_seed = true;
  chmodSync(manifestPath, 0o644);
  writeFileSync(manifestPath, JSON.stringify(manifest, null, 2));
  return copy;
}

// What a creator does, step by step: the home page's Import, a tile, Start, a part's Load button on a step,
// skins chosen on the skin-pack step, an icon chosen for a pack that brought none.
const homeImport = (source) => ({ do: "homeImport", source });
const tile = (type) => ({ do: "tile", type });
const start = { do: "start" };
const load = (step, button, source) => ({ do: "load", step, button, source });
const skins = (files, packName) => ({ do: "skins", files, packName });
const icon = (step, slot, file) => ({ do: "icon", step, slot, file });

const WORLD = "creator-tools/aop_mobwt";
const MCWORLD = "samples/SampleParkourWorld.mcworld";
// No sample is a dynamic world: the creator makes the sample world template one by allowing a random seed in
// its manifest, in a copy of it.
const DYNAMIC_WORLD = existsSync(fixtures) ? dynamicCopyOf(WORLD) : WORLD;
const SKIN_FOLDER = "creator-tools/sample_skins_good";
const SKIN_MCPACK = "samples/skins.mcpack";
const RESOURCE_FOLDER = "creator-tools/aop_mobsrp";
const PARTICLES = "samples/ParticlesExamples1.19.mcpack";
// The particle examples bring no pack icon: the creator picks the sample resource pack's.
const PARTICLES_ICON = icon("Texture Pack", "textureIcon", "creator-tools/aop_mobsrp/pack_icon.png");
const REAL_SKINS = ["steve_skin.png", "alex_skin.png"].map((name) => sample(`${SKIN_FOLDER}/${name}`));

const CASES = [
  // A skin pack alone needs six skins: the creator adds four of their own to the sample's two.
  { type: "skin", steps: [homeImport(SKIN_FOLDER), skins(["Ruby", "Jade", "Onyx", "Pearl"].map((name, i) => madeSkin(`${name}.png`, { hue: 90 * i, slim: i % 2 === 1 })))] },
  { type: "world", steps: [tile("world"), start, load("World", "Load World Pack", WORLD)] },
  { type: "dynamic_world", steps: [tile("dynamic_world"), start, load("Dynamic World", "Load World Pack", DYNAMIC_WORLD)] },
  { type: "texture", steps: [tile("texture"), start, load("Texture Pack", "Load Texture Pack", PARTICLES), PARTICLES_ICON] },
  {
    type: "add_on",
    steps: [tile("add_on"), start, load("Add-on", "Load Behavior Pack", "creator-tools/aop_mobsbp"), load("Add-on", "Load Resource Pack", RESOURCE_FOLDER)],
  },
  { type: "world_skin", steps: [homeImport(SKIN_FOLDER), tile("world"), start, load("World", "Load World Pack", MCWORLD)] },
  { type: "dynamic_world_skin", steps: [homeImport(SKIN_MCPACK), tile("dynamic_world"), start, load("Dynamic World", "Load World Pack", DYNAMIC_WORLD)] },
  { type: "texture_skin", steps: [homeImport(SKIN_FOLDER), tile("texture"), start, load("Texture Pack", "Load Texture Pack", RESOURCE_FOLDER)] },
  { type: "world_texture", steps: [tile("world"), tile("texture"), start, load("World", "Load World Pack", MCWORLD), load("Texture Pack", "Load Texture Pack", PARTICLES), PARTICLES_ICON] },
  {
    type: "dynamic_world_texture",
    steps: [tile("dynamic_world"), tile("texture"), start, load("Dynamic World", "Load World Pack", DYNAMIC_WORLD), load("Texture Pack", "Load Texture Pack", RESOURCE_FOLDER)],
  },
  {
    type: "mashup",
    steps: [tile("mashup"), start, skins(REAL_SKINS, "Steve and Alex"), load("World", "Load World Pack", WORLD), load("Texture Pack", "Load Texture Pack", PARTICLES), PARTICLES_ICON],
  },
  {
    name: "mashup with a dynamic world",
    type: "mashup",
    steps: [tile("dynamic_world"), tile("skin"), tile("texture"), start, skins(REAL_SKINS, "Steve and Alex"), load("Dynamic World", "Load World Pack", DYNAMIC_WORLD), load("Texture Pack", "Load Texture Pack", RESOURCE_FOLDER)],
  },
];

/**
 * Errors the validator finds in the samples themselves, which a creator's content may hold and no writer of
 * ours makes: each with its reason.
 */
const SAMPLE_FINDINGS = {
  "CSPJ:112": "it wants every key of a skin pack's language files in skins.json; the game's own sample skin pack names its author in a skinpack.<name>.by line, which is kept",
  "TEXTUREIMAGE:462": "beside a world and skins, it wants a texture pack to replace most vanilla textures; the sample resource packs bring textures of their own",
};

/**
 * Members of the parts' manifests that come back otherwise than the project held them, because packaging
 * writes them so on purpose: those of every part, those of the parts beside the skin pack, then those of the
 * texture pack only, each with its reason.
 */
const WRITTEN_ON_PURPOSE = {
  every: {
    "header.name": "the manifest names the key of the language files' name line (pack.name, or skinpack.<name> in a skin pack); the name itself stands in every language file",
  },
  pack: {
    "header.description": "the manifest names the key of the language files' description line, pack.description",
  },
  texturePack: {
    dependencies: "a texture pack depends only on packs the submission ships; the sample's behaviour pack is not in it",
    "header.pack_scope": "the texture pack's manifest is written from the members a texture pack submission has",
    "modules.0.description": "the texture pack's manifest is written from the members a texture pack submission has",
  },
};

/** What packaging writes otherwise in a skin pack made on the page; an imported one keeps its format version. */
const NEW_SKIN_PACK = {
  format_version: "a skin pack made on the page is written in format version 1, the only one the community schema allows its skin_pack module in",
};

const store = (expression) => app.execute(`const s = window.__store.getState(); return ${expression};`);
let app;
const CONTROL = "\uE009";

/** Presses the step of the step bar named `label`; waits until its page shows. */
async function goToStep(label) {
  const before = await app.execute("return location.pathname");
  await app.waitFor(`const step = document.querySelector('[data-testid=step-bar] [role=button][aria-label=${JSON.stringify(label)}]'); if (!step) return false; step.click(); return true;`, 30000);
  await app.waitFor(`return location.pathname !== ${JSON.stringify(before)} || document.querySelector('[data-testid=step-bar] [aria-label=${JSON.stringify(label)}]')?.dataset.stepState === 'current'`, 30000);
}

/** Opens the import dialog through `open`, picks the source in the chooser and imports it. */
async function importThroughDialog(open, source) {
  await open();
  await waitForText(app, "Importing Info:");
  const title = statSync(source).isDirectory() ? "Open Folder" : "Open File";
  await clickButton(app, title, { inDialog: true });
  await pickSourceInChooser(title, source);
  await waitForText(app, "Analysis Results", 60000);
  await clickButton(app, "Import", { inDialog: true });
  await app.waitFor("return !document.querySelector('[role=dialog]')", 120000);
  await app.waitFor("return !window.__store.getState().importState.importing", 120000);
}

/** Chooses files in a file input of the page, as its file dialog would. */
async function chooseFiles(selector, files) {
  const element = await app.request("POST", "/element", { using: "css selector", value: selector });
  await app.request("POST", `/element/${Object.values(element)[0]}/value`, { text: files.join("\n") });
}

const ACTIONS = {
  async homeImport({ source }) {
    await importThroughDialog(() => openImportDialog(app), sample(source));
    await app.waitFor("return location.pathname === '/project/art/'", 30000);
  },
  async tile({ type }) {
    // From the art step, where an import leaves the creator, the workspace's back button leads home, where
    // the tile adds its part to the project.
    if ((await app.execute("return location.pathname")) === "/project/art/") await app.execute("document.querySelector('.sticky button').click()");
    await app.waitFor("return ['/', '/index.html'].includes(location.pathname)", 30000);
    await app.waitFor(`const b = document.querySelector('[data-tile="${type}"] button'); if (!b || b.disabled) return false; b.click(); return true;`, 30000);
    await app.waitFor(`return document.querySelector('[data-tile="${type}"]')?.dataset.active === "true"`);
  },
  async start() {
    await clickButton(app, "Start");
    await app.waitFor("return location.pathname === '/project/art/'", 30000);
  },
  async load({ step, button, source }) {
    await goToStep(step);
    const skinsBefore = await store("s.project.skinPack?.skinList.map((skin) => skin.name) ?? null");
    await importThroughDialog(() => clickButton(app, button), sample(source));
    assert.deepEqual(await store("s.project.skinPack?.skinList.map((skin) => skin.name) ?? null"), skinsBefore, `loading ${source} leaves the skins as they were`);
  },
  async skins({ files, packName }) {
    await goToStep("Skin Pack");
    await app.waitFor("return Boolean(document.querySelector('#skin-files'))", 30000);
    const before = await app.execute("return document.querySelectorAll('[data-testid=skin-row]').length");
    await chooseFiles("#skin-files", files);
    await app.waitFor(`return document.querySelectorAll('[data-testid=skin-row]').length === ${before + files.length} && !document.querySelector('[role=status]')`, 30000);
    if (packName) {
      await app.waitFor("return Boolean(document.querySelector('#skinPackName'))", 30000);
      // The field shows a default name while the pack has none: the creator selects it all and types over it.
      const field = Object.values(await app.request("POST", "/element", { using: "css selector", value: "#skinPackName" }))[0];
      await app.request("POST", `/element/${field}/click`, {});
      const keys = [{ type: "keyDown", value: CONTROL }, { type: "keyDown", value: "a" }, { type: "keyUp", value: "a" }, { type: "keyUp", value: CONTROL }];
      for (const value of packName) keys.push({ type: "keyDown", value }, { type: "keyUp", value });
      await app.request("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: keys }] });
      await app.request("DELETE", "/actions");
      await app.waitFor(`return window.__store.getState().project.skinPack.texts.some((text) => text.packName === ${JSON.stringify(packName)})`, 30000);
    }
  },
  async icon({ step, slot, file }) {
    await goToStep(step);
    await chooseFiles(`[data-testid=${slot}-picker] input[type=file]`, [sample(file)]);
    await app.waitFor(`return Boolean(window.__store.getState().project.arts.${slot})`, 30000);
  },
};

/** Fills every art slot the art step shows: the samples' own art where it fits the slot, made images elsewhere. */
async function fillArtStep() {
  await goToStep("Art");
  await app.waitFor("return Boolean(document.querySelector('[data-testid=art-step]'))", 30000);
  const slots = await app.execute("return [...document.querySelectorAll('[data-slot]')].map((slot) => slot.dataset.slot)");
  const single = {
    keyArt: art("MarketingKeyArt"),
    partnerArt: madeImage("partner.png", 1920, 1080, [40, 150, 90]),
    packIcon: art("packicon"),
  };
  for (const slot of slots.filter((name) => Object.hasOwn(single, name))) {
    await chooseFiles(`#art-dropzone-${slot} + input[type=file]`, [single[slot]]);
    await app.waitFor(`return Boolean(window.__store.getState().project.arts.${slot})`, 30000);
  }
  if (slots.includes("marketingArts")) {
    // The sample's key art first, then screenshots of their own colours: the order is seen in what comes back.
    const shots = [art("MarketingKeyArt"), ...[0, 1, 2, 3].map((i) => madeImage(`shot${i}.png`, 1920, 1080, [60 + 45 * i, 90, 210 - 40 * i]))];
    await chooseFiles("[data-add-cell] button + input[type=file]", shots);
    await app.waitFor(`const a = window.__store.getState().project.arts; return a.marketingArts.length === ${shots.length} && a.storeArts.length === ${shots.length}`, 60000);
  }
  if (slots.includes("panorama")) {
    await chooseFiles("#panorama-dropzone + input[type=file]", [art("panorama")]);
    await app.waitFor("return Boolean(window.__store.getState().project.arts.panorama)", 30000);
  }
}

/** Packages the open project from the package step into `archive`; answers the project as it was packaged. */
async function packageFromPage(archive) {
  await goToStep("LET THE MAGIC BEGIN");
  await clickButton(app, "Start Packaging");
  const problem = "[...document.querySelectorAll('[data-sonner-toast][data-type=error]')].map((t) => t.textContent).join(' | ')";
  // The save dialog opens only when the checks pass; otherwise a toast names the problem.
  let refusal = "";
  await waitFor(async () => dialogShown("Save File") || (refusal = await app.execute(`return ${problem}`)), {
    timeout: 60000,
    every: 200,
    what: "the save dialog or a problem",
  });
  assert.equal(refusal, "", "packaging refused the project");
  await answerSaveDialog(archive);
  await app.waitFor(`return document.querySelector('h1')?.textContent === 'Project packaged successfully' || ${problem}`, 240000);
  assert.equal(await app.execute(`return ${problem}`), "", "the run failed");
  return store("JSON.parse(JSON.stringify(s.project, (key, value) => (key === 'file' ? undefined : value)))");
}

/** Texts in every language, by language: name, description and what `lines` takes of the other lines. */
const byLanguage = (texts, lines) =>
  (texts ?? []).map((text) => [text.packTextLanguage, text.packName, text.packDescription, lines(text.translations ?? []).sort()]).sort(([a], [b]) => a.localeCompare(b));
const keyedLines = (translations) => translations.map((line) => `${line.key}=${line.value}`);
// The writer names every skin's line by its own key scheme: the skins' names are compared, not the keys.
const lineValues = (translations) => translations.map((line) => line.value);

/** A manifest without the members written on purpose; a pack without dependencies is written with an empty list. */
function manifestRecord(manifest, groups, onPurpose = {}) {
  const copy = structuredClone(manifest);
  const members = Object.assign({}, WRITTEN_ON_PURPOSE.every, ...groups.map((group) => WRITTEN_ON_PURPOSE[group]), onPurpose);
  for (const member of Object.keys(members)) {
    const names = member.split(".");
    const holder = names.slice(0, -1).reduce((value, name) => value?.[name], copy);
    if (holder) delete holder[names.at(-1)];
  }
  if (copy.dependencies?.length === 0) delete copy.dependencies;
  // A module's empty description is written as none.
  for (const module of copy.modules ?? []) if (module.description === "") delete module.description;
  return copy;
}

/** What a part carries into the submission: its texts in every language with every line, and its manifest. */
const partRecord = (part, groups = ["pack"]) => part && { texts: byLanguage(part.texts, keyedLines), manifest: manifestRecord(part.manifest, groups) };

/** The whole project as the comparison sees it. */
function projectRecord(project, { newSkinPack = false } = {}) {
  const world = project.worldPack ?? project.dynamicWorldPack;
  // A skin pack's language files hold no description line.
  const skinPack = project.skinPack && {
    texts: byLanguage(project.skinPack.texts, lineValues).map(([language, name, , lines]) => [language, name, lines]),
    manifest: manifestRecord(project.skinPack.manifest, [], newSkinPack ? NEW_SKIN_PACK : {}),
    skins: project.skinPack.skinList.map((skin) => [skin.name, skin.model, skin.price]),
  };
  return {
    packType: project.packType,
    dynamic: Boolean(project.dynamicWorldPack),
    world: partRecord(world?.world),
    worldBehaviorPack: partRecord(world?.behaviorPack),
    worldResourcePack: partRecord(world?.resourcePack),
    texturePack: partRecord(project.texturePack, ["pack", "texturePack"]),
    addonBehaviorPack: partRecord(project.addonPack?.behaviorPack),
    addonResourcePack: partRecord(project.addonPack?.resourcePack),
    skinPack,
  };
}

/** The number in each screenshot's file name, in the list's order. */
const shotNumbers = (arts) => (arts ?? []).map((entry) => Number(/_(\d+)\.[a-z]+$/i.exec(entry.path ?? "")?.[1]));

describe("every pack type from the real samples, in the real window", { skip: !existsSync(fixtures) && `the shared fixtures are not in ${fixtures}` }, () => {
  for (const testCase of CASES) {
    const name = testCase.name ?? testCase.type;
    test(`${name}: made as a creator does, packaged, validated, imported again and the same project`, async (t) => {
      app = await launchApp({ testHooks: true });
      try {
        const packages = path.join(app.dataHome, "packages");
        mkdirSync(packages, { recursive: true });
        await app.waitFor("return document.querySelectorAll('[data-tile]').length === 6", 30000);
        await app.waitFor(`return Boolean(window.__store = ${APP_STORE})`, 20000);
        for (const step of testCase.steps) await ACTIONS[step.do](step);
        assert.equal(await store("s.project.packType"), testCase.type);
        await fillArtStep();

        const archive = path.join(packages, `${name.replace(/\W+/g, "-")}.zip`);
        const packaged = await packageFromPage(archive);
        await saveScreenshot(app, `real-content-${name.replace(/\W+/g, "-")}-packaged`);
        await assertValidates(t, archive, { findings: SAMPLE_FINDINGS });

        await clickButton(app, "Start New Project");
        await app.waitFor("return location.pathname === '/' && !window.__store.getState().project", 30000);
        await importThroughDialog(() => openImportDialog(app), archive);
        await app.waitFor("return location.pathname === '/project/art/'", 30000);
        const back = await store("JSON.parse(JSON.stringify(s.project, (key, value) => (key === 'file' ? undefined : value)))");

        const made = { newSkinPack: testCase.steps.some((step) => step.packName) };
        assert.deepEqual(projectRecord(back, made), projectRecord(packaged, made));
        const entries = await readArchive(archive);
        for (const list of ["marketingArts", "storeArts"]) {
          const sent = packaged.arts[list] ?? [];
          const shots = shotNumbers(back.arts[list]);
          assert.equal(shots.length, sent.length, `${list} come back`);
          assert.deepEqual(shots, [...shots].sort((a, b) => a - b), `${list} come back in their order`);
          // Each comes back as the archive holds it, under its own number.
          for (const [index, shot] of (back.arts[list] ?? []).entries()) {
            const entry = entries.find((e) => e.name.endsWith(`/${path.basename(shot.path)}`) && e.name.includes(list === "storeArts" ? "Store Art/" : "Marketing Art/"));
            assert.ok(entry, `${shot.path} is in the archive`);
            assert.ok(readFileSync(shot.local_path).equals(entry.bytes), `${list}[${index}] is the archive's ${entry.name}`);
          }
        }
      } catch (error) {
        await saveScreenshot(app, `real-content-${name.replace(/\W+/g, "-")}-failed`).catch(() => {});
        throw error;
      } finally {
        await app.close();
      }
    });
  }
});
