// Every pack type the home page offers, made from the real sample content as a creator makes it in the real
// window: tiles and Start, content brought in through the import dialog (from the home page or a part's Load
// button) and the file chooser, skins and art through the page's file inputs, packaged from the package step
// with the save dialog answered. Each archive is validated, imported again through the home page's dialog,
// and the project that comes back is compared with the one that was packaged.
import assert from "node:assert/strict";
import { chmodSync, cpSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import { creatorSteps, fixtures, madeFile, sample } from "./creator-steps.mjs";
import { launchApp } from "./driver.mjs";
import { clickButton, openImportDialog } from "./import-dialog.mjs";
import { saveScreenshot } from "./screenshots.mjs";
import { APP_STORE } from "../../ui/tests/support/test-hooks.mjs";
import { generatedSkin } from "../../ui/tests/generated-skins.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";

const madeSkin = (name, options) => madeFile(name, generatedSkin(options));

/** A copy of a sample world template whose manifest allows a random seed; answers its path. */
function dynamicCopyOf(world) {
  const copy = path.join(tempFolder("real-dynamic"), `${path.basename(world)} dynamic`);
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

let app;
let steps;
const CONTROL = "\uE009";

const ACTIONS = {
  async homeImport({ source }) {
    await steps.importThroughDialog(() => openImportDialog(app), sample(source));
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
    await steps.goToStep(step);
    const skinsBefore = await steps.store("s.project.skinPack?.skinList.map((skin) => skin.name) ?? null");
    await steps.importThroughDialog(() => clickButton(app, button), sample(source));
    assert.deepEqual(await steps.store("s.project.skinPack?.skinList.map((skin) => skin.name) ?? null"), skinsBefore, `loading ${source} leaves the skins as they were`);
  },
  async skins({ files, packName }) {
    await steps.goToStep("Skin Pack");
    await app.waitFor("return Boolean(document.querySelector('#skin-files'))", 30000);
    const before = await app.execute("return document.querySelectorAll('[data-testid=skin-row]').length");
    await steps.chooseFiles("#skin-files", files);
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
    await steps.goToStep(step);
    await steps.chooseFiles(`[data-testid=${slot}-picker] input[type=file]`, [sample(file)]);
    await app.waitFor(`return Boolean(window.__store.getState().project.arts.${slot})`, 30000);
  },
};

describe("every pack type from the real samples, in the real window", { skip: !existsSync(fixtures) && `the shared fixtures are not in ${fixtures}` }, () => {
  for (const testCase of CASES) {
    const name = testCase.name ?? testCase.type;
    test(`${name}: made as a creator does, packaged, validated, imported again and the same project`, async (t) => {
      app = await launchApp({ testHooks: true, accessibility: true });
      steps = creatorSteps(app);
      try {
        const packages = path.join(app.dataHome, "packages");
        mkdirSync(packages, { recursive: true });
        await app.waitFor("return document.querySelectorAll('[data-tile]').length === 6", 30000);
        await app.waitFor(`return Boolean(window.__store = ${APP_STORE})`, 20000);
        for (const step of testCase.steps) await ACTIONS[step.do](step);
        assert.equal(await steps.store("s.project.packType"), testCase.type);
        await steps.fillArtStep();

        const archive = path.join(packages, `${name.replace(/\W+/g, "-")}.zip`);
        await steps.packageValidateAndReimport(t, archive, `real-content-${name.replace(/\W+/g, "-")}`, {
          findings: SAMPLE_FINDINGS,
          made: { newSkinPack: testCase.steps.some((step) => step.packName) },
        });
      } catch (error) {
        await saveScreenshot(app, `real-content-${name.replace(/\W+/g, "-")}-failed`).catch(() => {});
        throw error;
      } finally {
        await app.close();
      }
    });
  }
});
