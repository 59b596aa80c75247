// Add-ons as creators ship them, built here from the real samples (nothing of them copied into the project):
// zipped as their folder by Finder and by Explorer in both shapes, flat packs, Script-API packs as a .mcaddon
// and as a folder, a world holding a script-only behaviour pack, and an add-on holding more packs than a
// project keeps. Each is imported in the real window, packaged, validated, imported again and compared.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import { creatorSteps, fixtures, sample } from "./creator-steps.mjs";
import { pickSourceInChooser } from "./chooser.mjs";
import { launchApp } from "./driver.mjs";
import { clickButton, openImportDialog, waitForText } from "./import-dialog.mjs";
import { loadImportFixtures } from "./import-fixtures.mjs";
import { saveScreenshot } from "./screenshots.mjs";
import { APP_STORE } from "../../ui/tests/support/test-hooks.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";

const { zipOf } = await loadImportFixtures();
const built = tempFolder("addons-as-shipped");

const CUSTOM = "scripting-samples/custom-components";
const CUSTOM_BP = `${CUSTOM}/behavior_packs/custom_components`;
const CUSTOM_RP = `${CUSTOM}/resource_packs/custom_components`;
const BETAS_BP = "scripting-samples/howto-gallery-betas/behavior_packs/howto-gallery-betas";
const MOBS_BP = "creator-tools/aop_mobsbp";
const MOBS_RP = "creator-tools/aop_mobsrp";
const WORLD = "creator-tools/aop_mobwt";

/** The files below a sample folder, named with `prefix` in front, in listing order; `skip` leaves names out. */
function treeOf(folder, prefix = "", skip = () => false) {
  const tree = {};
  const walk = (relative) => {
    for (const name of readdirSync(path.join(sample(folder), relative)).sort()) {
      const inner = relative ? `${relative}/${name}` : name;
      if (skip(inner)) continue;
      if (statSync(path.join(sample(folder), inner)).isDirectory()) walk(inner);
      else tree[prefix + inner] = new Uint8Array(readFileSync(path.join(sample(folder), inner)));
    }
  };
  walk("");
  return tree;
}

/** Finder's Compress: folder entries, an AppleDouble file beside each file and under "__MACOSX/", ".DS_Store". */
function finderZip(tree) {
  const leftovers = {};
  for (const name of Object.keys(tree)) {
    const cut = name.lastIndexOf("/");
    leftovers[`__MACOSX/${name.slice(0, cut + 1)}._${name.slice(cut + 1)}`] = "Mac OS X        ATTR";
    leftovers[`${name.slice(0, cut + 1)}._${name.slice(cut + 1)}`] = "Mac OS X        ATTR";
  }
  leftovers[`${Object.keys(tree)[0].split("/")[0]}/.DS_Store`] = "Bud1";
  return zipOf({ ...tree, ...leftovers }, undefined, { folders: true });
}

/** Windows Explorer's "Send to compressed folder": a folder entry before the files of each folder. */
const explorerZip = (tree) => zipOf(tree, undefined, { folders: true });

async function written(name, bytes) {
  mkdirSync(built, { recursive: true });
  const file = path.join(built, name);
  writeFileSync(file, await bytes);
  return file;
}

const customAddon = () => ({ ...treeOf(CUSTOM_BP, "custom-components/behavior_packs/custom_components/"), ...treeOf(CUSTOM_RP, "custom-components/resource_packs/custom_components/") });
const mobsAddon = () => ({ ...treeOf(MOBS_BP, "Mobs Addon/aop_mobsbp/"), ...treeOf(MOBS_RP, "Mobs Addon/aop_mobsrp/") });
const betasManifest = JSON.parse(readFileSync(sample(`${BETAS_BP}/manifest.json`), "utf8"));

/**
 * The sample world with the script-only behaviour pack in place of its own packs (its resource pack depends
 * on the behaviour pack it replaces), the pack the world names.
 */
function scriptedWorld() {
  const tree = treeOf(WORLD, "", (name) => /^(behavior|resource)_packs|^world_resource_packs\.json$|_history\.json$/.test(name));
  tree["world_behavior_packs.json"] = JSON.stringify([{ pack_id: betasManifest.header.uuid, version: betasManifest.header.version }], null, 2);
  return { ...tree, ...treeOf(BETAS_BP, "behavior_packs/howto-gallery-betas/") };
}

/** Two behaviour packs, two resource packs, the first behaviour pack's own second, and a folder without a manifest. */
const crowdedAddon = () => ({
  ...treeOf(CUSTOM_BP, "Custom BP/"),
  ...treeOf(MOBS_BP, "aop_mobsbp/"),
  ...treeOf(MOBS_RP, "aop_mobsrp/"),
  ...treeOf(CUSTOM_RP, "Custom RP/"),
  "common/scripts/shared.js": "export const shared = true;\n",
  "common/README.txt": "Code both behaviour packs share.\n",
});

const CASES = [
  { name: "custom-components zipped by Finder", source: () => written("custom-components.zip", finderZip(customAddon())), type: "add_on", folders: ["behavior_packs/custom_components", "resource_packs/custom_components"] },
  { name: "custom-components zipped by Explorer", source: () => written("custom-components explorer.zip", explorerZip(customAddon())), type: "add_on", folders: ["behavior_packs/custom_components", "resource_packs/custom_components"] },
  { name: "an add-on folder holding its packs, zipped by Finder", source: () => written("Mobs Addon.zip", finderZip(mobsAddon())), type: "add_on", folders: ["behavior_packs/aop_mobsbp", "resource_packs/aop_mobsrp"] },
  { name: "an add-on folder holding its packs, zipped by Explorer", source: () => written("Mobs Addon explorer.zip", explorerZip(mobsAddon())), type: "add_on", folders: ["behavior_packs/aop_mobsbp", "resource_packs/aop_mobsrp"] },
  { name: "a flat .mcpack", source: () => written("aop_mobsrp.mcpack", zipOf(treeOf(MOBS_RP))), type: "texture", folders: ["resource_packs/aop_mobsrp"] },
  {
    name: "custom-components as a .mcaddon of .mcpack files",
    source: async () => written("custom-components.mcaddon", zipOf({ "custom_components_bp.mcpack": await zipOf(treeOf(CUSTOM_BP)), "custom_components_rp.mcpack": await zipOf(treeOf(CUSTOM_RP)) })),
    type: "add_on",
    folders: ["behavior_packs/custom_components_bp", "resource_packs/custom_components_rp"],
  },
  { name: "custom-components as a folder", source: async () => sample(CUSTOM), type: "add_on", folders: ["behavior_packs/custom_components", "resource_packs/custom_components"] },
  { name: "howto-gallery-betas as a flat .mcpack", source: () => written("howto-gallery-betas.mcpack", zipOf(treeOf(BETAS_BP))), type: "add_on", folders: ["behavior_packs/howto-gallery-betas"] },
  { name: "a world holding a script-only behaviour pack", source: () => written("Scripted World.mcworld", zipOf(scriptedWorld())), type: "world", folders: ["world_template/behavior_packs/howto-gallery-betas"] },
  {
    name: "an add-on of two behaviour and two resource packs",
    source: () => written("Crowded.mcaddon", zipOf(crowdedAddon())),
    type: "add_on",
    folders: ["behavior_packs/Custom BP", "resource_packs/Custom RP"],
    warning: ["“aop_mobsbp” (behavior pack)", "“aop_mobsrp” (resource pack)", "“common” (folder without a manifest)"],
  },
];

/** Errors the validator finds in the samples themselves, which no writer of ours makes: each with its reason. */
const SAMPLE_FINDINGS = {
  "CHKMANIF:114": "the gallery of beta APIs depends on @minecraft/server-gametest, a module the Marketplace does not take; its manifest is kept as its maker wrote it",
};

/** The pack folders of the submission in the archive ("behavior_packs/x"), from its manifests. */
function packFoldersIn(entries) {
  return entries
    .map((entry) => entry.name)
    .map((name) => /(?:^|\/)Content\/((?:world_template\/)?(?:behavior|resource)_packs\/[^/]+)\/manifest\.json$/.exec(name)?.[1])
    .filter(Boolean)
    .sort();
}

describe("add-ons as creators ship them, in the real window", { skip: !existsSync(fixtures) && `the shared fixtures are not in ${fixtures}` }, () => {
  for (const testCase of CASES) {
    test(`${testCase.name}: imported whole, packaged valid, imported again the same`, async (t) => {
      const source = await testCase.source();
      const app = await launchApp({ testHooks: true, accessibility: true });
      const steps = creatorSteps(app);
      const shot = testCase.name.replace(/\W+/g, "-");
      try {
        await app.waitFor(`return Boolean(window.__store = ${APP_STORE})`, 20000);
        // Imported as soon as the home page answers, as a creator who opens the application to import does.
        await openImportDialog(app);
        const title = statSync(source).isDirectory() ? "Open Folder" : "Open File";
        await clickButton(app, title, { inDialog: true });
        await pickSourceInChooser(app, title, source);
        await waitForText(app, "Analysis Results", 60000);
        if (testCase.warning) {
          for (const named of testCase.warning) await waitForText(app, named);
          await saveScreenshot(app, `addons-as-shipped-${shot}-left-out`);
        }
        await clickButton(app, "Import", { inDialog: true });
        await app.waitFor("return !document.querySelector('[role=dialog]') && !window.__store.getState().importState.importing", 120000);
        await app.waitFor("return location.pathname === '/project/art/'", 30000);
        assert.equal(await steps.store("s.project.packType"), testCase.type);
        const outPath = await steps.store("s.project.paths.outPath");
        for (const folder of testCase.folders) assert.ok(existsSync(path.join(outPath, "Content", folder, "manifest.json")), `out/Content/${folder}/manifest.json`);
        await steps.fillArtStep();

        const packages = path.join(app.dataHome, "packages");
        mkdirSync(packages, { recursive: true });
        const archive = path.join(packages, `${shot}.zip`);
        const entries = await steps.packageValidateAndReimport(t, archive, `addons-as-shipped-${shot}`, { findings: SAMPLE_FINDINGS });
        // Each pack in a folder of its own, none left out and none beside them.
        assert.deepEqual(packFoldersIn(entries), [...testCase.folders].sort());
        // No name taken from the source keeps the archive's extension.
        assert.deepEqual(entries.map((entry) => entry.name).filter((name) => /\.mc(pack|addon|world)/.test(name)), []);
      } catch (error) {
        await saveScreenshot(app, `addons-as-shipped-${shot}-failed`).catch(() => {});
        throw error;
      } finally {
        await app.close();
      }
    });
  }
});

describe("an import that stops for no fault of the file", { skip: !existsSync(fixtures) && `the shared fixtures are not in ${fixtures}` }, () => {
  test("says which step it stopped in, not that the file is no archive", async () => {
    const source = await CASES.find((c) => c.source && c.name.includes(".mcaddon of .mcpack")).source();
    const app = await launchApp({ testHooks: true, accessibility: true });
    try {
      await app.waitFor(`return Boolean(window.__store = ${APP_STORE})`, 20000);
      // The host never names its session: the nested packs have no folder to be unpacked into.
      await app.execute("window.__store.setState({ waitForSessionUuid: async () => '' })");
      await openImportDialog(app);
      await clickButton(app, "Open File", { inDialog: true });
      await pickSourceInChooser(app, "Open File", source);
      await waitForText(app, "The import stopped while waiting for the application's session to start.", 60000);
      assert.equal(await app.execute("return document.body.textContent.includes('not an archive that can be imported')"), false);
      await saveScreenshot(app, "addons-as-shipped-step-failed");
      // The dialog stays usable.
      assert.equal(await app.execute("return [...document.querySelectorAll('[role=dialog] button')].some((b) => b.textContent.trim() === 'Open File' && !b.disabled)"), true);
    } finally {
      await app.close();
    }
  });
});
