// What a creator does in the real window, shared by the tests that make projects from real content: steps,
// the art step filled, packaging from the package step, and the project that comes back from the archive.
import assert from "node:assert/strict";
import { existsSync, readFileSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { dialogShown } from "./chooser.mjs";
import { repoRoot } from "./driver.mjs";
import { clickButton, openImportDialog, waitForText } from "./import-dialog.mjs";
import { answerSaveDialog, readArchive } from "./packaging-support.mjs";
import { pickSourceInChooser } from "./chooser.mjs";
import { saveScreenshot } from "./screenshots.mjs";
import { assertValidates } from "./validator.mjs";
import { pngBytes } from "../../ui/tests/pages/art-page-support.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";
import { waitFor } from "../../ui/tests/support/wait-for.mjs";

export const fixtures = path.join(repoRoot, "..", "shared", "fixtures");
export const sample = (name) => (path.isAbsolute(name) ? name : path.join(fixtures, name));
const art = (name) => sample(`creator-tools/art/aopwmoremobs_${name}.jpg`);

const images = tempFolder("real-art");
export function madeFile(name, bytes) {
  const file = path.join(images, name);
  if (!existsSync(file)) writeFileSync(file, bytes);
  return file;
}
/** An image made here where the samples hold none of the size a slot asks for; each of its own colour. */
const madeImage = (name, width, height, colour) => madeFile(name, pngBytes(width, height, colour));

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

/** The steps of a creator in the window `app`. */
export function creatorSteps(app) {
  const store = (expression) => app.execute(`const s = window.__store.getState(); return ${expression};`);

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
    await pickSourceInChooser(app, title, source);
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

  /**
   * Packages the open project into `archive`, validates it, imports it again through the home page's dialog
   * and compares the project that comes back with the one packaged, its art included; answers the archive's entries.
   */
  async function packageValidateAndReimport(t, archive, name, { findings = {}, made = {} } = {}) {
    const packaged = await packageFromPage(archive);
    await saveScreenshot(app, `${name}-packaged`);
    await assertValidates(t, archive, { findings });

    await clickButton(app, "Start New Project");
    await app.waitFor("return location.pathname === '/' && !window.__store.getState().project", 30000);
    await importThroughDialog(() => openImportDialog(app), archive);
    await app.waitFor("return location.pathname === '/project/art/'", 30000);
    const back = await store("JSON.parse(JSON.stringify(s.project, (key, value) => (key === 'file' ? undefined : value)))");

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
    return entries;
  }

  return { store, goToStep, importThroughDialog, chooseFiles, fillArtStep, packageFromPage, packageValidateAndReimport };
}
