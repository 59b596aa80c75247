// The world, dynamic-world, add-on and texture-pack pages in Chromium on the fake host bridge: every
// edit reaches the project and "project.json".
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { encodeRgba } from "../../scripts/skin-art/png.mjs";
import { openEditorHarness, projectJson, showProject, state } from "./harness/editor-harness.mjs";

let harness;
let page;
// Screenshots of the pages with imported parts, kept for a person to look at after the run.
const shots = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../test-results/editor-pages");
const shoot = (name) => page.screenshot({ path: path.join(shots, `${name}.png`) });

before(async () => {
  mkdirSync(shots, { recursive: true });
  harness = await openEditorHarness();
  page = harness.page;
});
after(() => harness?.close());

/** A world pack whose world and behaviour pack came in from a folder, as an import leaves them. */
function importedWorld(project, templates) {
  const pack = project.worldPack ?? project.dynamicWorldPack;
  const { behaviorPack, resourcePack } = templates.newAddonPack();
  Object.assign(pack, { behaviorPack, resourcePack });
  for (const part of [pack.world, pack.behaviorPack, pack.resourcePack]) {
    part.importType = "FOLDER";
    part.manifest.header.uuid = "5b7e0a52-1d2c-4c3b-8a9d-0e1f2a3b4c5d";
    part.manifest.header.version = [1, 0, 0];
  }
  pack.world.manifest.header.base_game_version = [1, 16, 0];
  pack.resourcePack.manifest.header.min_engine_version = [1, 13, 0];
  pack.behaviorPack.manifest.header.min_engine_version = [1, 21, 40];
}

const panel = (member) => page.locator(`[data-testid="${member}-panel"]`);
const field = (member, index) => panel(member).locator("input, textarea").nth(index);

describe("the world page", () => {
  test("a world name reaches its packs, the project and project.json", async () => {
    await showProject(page, "world", "world", importedWorld);
    await field("world", 0).fill("Alpha");
    assert.equal(await field("behaviorPack", 0).inputValue(), "Alpha Behavior Pack");
    assert.equal(await field("resourcePack", 0).inputValue(), "Alpha Resource Pack");
    await field("world", 3).fill("Made by the Alpha team");
    const saved = await projectJson(page, (p) => p.worldPack.world.texts[0].packDescription === "Made by the Alpha team");
    assert.deepEqual(
      [saved.worldPack.world, saved.worldPack.behaviorPack, saved.worldPack.resourcePack].map((part) => [part.texts[0].packName, part.texts[0].packDescription]),
      [
        ["Alpha", "Made by the Alpha team"],
        ["Alpha Behavior Pack", "Made by the Alpha team"],
        ["Alpha Resource Pack", "Made by the Alpha team"],
      ],
    );
  });

  test("entering renews outdated engine versions in the fields; the first edit saves them", async () => {
    await showProject(page, "world", "world", importedWorld);
    assert.equal(await field("world", 2).inputValue(), "1.21.50");
    assert.equal(await field("resourcePack", 2).inputValue(), "1.21.50");
    assert.equal(await field("behaviorPack", 2).inputValue(), "1.21.40");
    const before = await projectJson(page);
    assert.deepEqual(before.worldPack.world.manifest.header.base_game_version, [1, 16, 0], "nothing is saved on entering");
    await field("behaviorPack", 0).fill("BP");
    const saved = await projectJson(page, (p) => p.worldPack.behaviorPack.texts[0].packName === "BP");
    assert.deepEqual(saved.worldPack.world.manifest.header.base_game_version, [1, 21, 50]);
    assert.deepEqual(saved.worldPack.resourcePack.manifest.header.min_engine_version, [1, 21, 50]);
  });

  test("entering and editing leave the project they started from as it was", async () => {
    await showProject(page, "world", "world", importedWorld);
    // The page renewed the world's version on entering: make it outdated again, hold the project, enter anew.
    await page.evaluate(() => window.harness.hide());
    await panel("world").waitFor({ state: "detached" });
    await page.evaluate(() => {
      const { store } = window.harness;
      const project = store.getState().project;
      const world = project.worldPack.world;
      const header = { ...world.manifest.header, base_game_version: [1, 16, 0] };
      store.getState().setProject({ ...project, worldPack: { ...project.worldPack, world: { ...world, manifest: { ...world.manifest, header } } } });
      window.held = { project: store.getState().project, text: JSON.stringify(store.getState().project) };
      window.harness.show("world");
    });
    assert.equal(await field("world", 2).inputValue(), "1.21.50");
    await field("world", 1).fill("3.0.0");
    await field("behaviorPack", 2).fill("1.21.50");
    await field("resourcePack", 0).fill("RP");
    await projectJson(page, (p) => p.worldPack.resourcePack.texts[0].packName === "RP");
    assert.deepEqual(await state(page, (s) => s.project.worldPack.world.manifest.header.version), [3, 0, 0]);
    assert.equal(await page.evaluate(() => JSON.stringify(window.held.project) === window.held.text), true, "the held project is unchanged");
  });

  test("a version field stores what it shows: commas read as dots, any other text kept so that packaging refuses it", async () => {
    await showProject(page, "world", "world", importedWorld);
    const version = field("world", 1);
    for (const [typed, stored, invalid] of [
      ["1,2,3", [1, 2, 3], "false"],
      ["1.2", [1, 2], "true"],
      ["1.2.", "1.2.", "true"],
      ["1.2.3x", "1.2.3x", "true"],
      ["", "", "true"],
      ["4.0.0", [4, 0, 0], "false"],
    ]) {
      await version.fill(typed);
      assert.equal(await version.inputValue(), typed, typed);
      assert.equal(await version.getAttribute("aria-invalid"), invalid, typed);
      assert.deepEqual(await state(page, (s) => s.project.worldPack.world.manifest.header.version), stored, typed);
    }
    const saved = await projectJson(page, (p) => p.worldPack.world.manifest.header.version.join(".") === "4.0.0");
    assert.doesNotMatch(JSON.stringify(saved), /\[(-?\d+,)*null/, "no invalid number reaches project.json");
  });

  test("engine versions take digits and dots, offer the game versions and warn", async () => {
    await showProject(page, "world", "world", importedWorld);
    const engine = field("behaviorPack", 2);
    const warning = panel("behaviorPack").locator("p.text-yellow-500");
    await engine.fill("");
    await engine.pressSequentially("1.2a");
    assert.equal(await engine.inputValue(), "1.2", "a letter is refused");
    assert.equal(await warning.textContent(), "Invalid version number");
    await engine.fill("1.19.0");
    assert.equal(await warning.textContent(), "Not a valid Minecraft version in the list");
    await engine.fill("1.21");
    await panel("behaviorPack").getByText("1.21.50", { exact: true }).dispatchEvent("pointerdown");
    assert.equal(await engine.inputValue(), "1.21.50");
    assert.equal(await warning.count(), 0);
    const saved = await projectJson(page, (p) => p.worldPack.behaviorPack.manifest.header.min_engine_version.join(".") === "1.21.50");
    assert.deepEqual(saved.worldPack.behaviorPack.manifest.header.min_engine_version, [1, 21, 50]);
  });

  test("a part not brought in is disabled, empty and offers its import", async () => {
    await showProject(page, "world", "world");
    const world = panel("world");
    assert.equal(await world.locator("input").first().isDisabled(), true);
    assert.equal(await world.locator("input").first().inputValue(), "");
    await world.getByRole("button", { name: "Load World Pack" }).click();
    assert.deepEqual(await page.evaluate(() => [window.modals.isImportModalOpen, window.modals.importType]), [true, "WORLD"]);
    await page.evaluate(() => window.modals.closeImportModal());
    assert.equal(await page.locator('[data-testid="worldIcon-picker"] button', { hasText: "Load Pack Icon" }).isDisabled(), true, "a template world takes no icon");
  });

  test("deleting the behaviour pack removes it at once, and the next edit saves without it", async () => {
    await showProject(page, "world", "world", importedWorld);
    await panel("behaviorPack").getByRole("button", { name: "Delete Behavior Pack" }).click();
    await page.waitForFunction(() => !window.harness.store.getState().project.worldPack.behaviorPack);
    assert.equal(await panel("behaviorPack").getByRole("button", { name: "Load Behavior Pack" }).count(), 1);
    await field("world", 0).fill("Beta");
    const saved = await projectJson(page, (p) => p.worldPack.world.texts[0].packName === "Beta");
    assert.equal(saved.worldPack.behaviorPack, undefined);
  });
});

test("the dynamic-world page edits the dynamic world and leaves the world pack absent", async () => {
  await showProject(page, "dynamic", "dynamic_world", importedWorld);
  await field("world", 0).fill("Shifting Sands");
  await field("resourcePack", 1).fill("2.0.1");
  const saved = await projectJson(
    page,
    (p) => p.dynamicWorldPack?.world.texts[0].packName === "Shifting Sands" && p.dynamicWorldPack.resourcePack.manifest.header.version.join(".") === "2.0.1",
  );
  await shoot("dynamic-world-imported");
  assert.equal(saved.worldPack, null);
  assert.equal(saved.dynamicWorldPack.behaviorPack.texts[0].packName, "Shifting Sands Behavior Pack");
  assert.deepEqual(saved.dynamicWorldPack.world.manifest.header.base_game_version, [1, 21, 50]);
});

test("the add-on page saves each pack's edits, and a deleted resource pack stays absent", async () => {
  await showProject(page, "addon", "add_on", (project) => {
    for (const part of [project.addonPack.behaviorPack, project.addonPack.resourcePack]) {
      part.importType = "FOLDER";
      part.manifest.header.version = [1, 0, 0];
    }
  });
  await field("behaviorPack", 0).fill("Mobs BP");
  await field("resourcePack", 3).fill("Textures of the mobs");
  let saved = await projectJson(page, (p) => p.addonPack.resourcePack.texts[0].packDescription === "Textures of the mobs");
  await shoot("addon-imported");
  assert.equal(saved.addonPack.behaviorPack.texts[0].packName, "Mobs BP");
  await panel("resourcePack").getByRole("button", { name: "Delete Resource Pack" }).click();
  await page.waitForFunction(() => !window.harness.store.getState().project.addonPack.resourcePack);
  await field("behaviorPack", 1).fill("1.1.0");
  saved = await projectJson(page, (p) => p.addonPack.behaviorPack.manifest.header.version.join(".") === "1.1.0");
  assert.equal(saved.addonPack.resourcePack, undefined);
});

test("an add-on before any import offers both imports as add-on imports and warns on the empty engine versions", async () => {
  await showProject(page, "addon", "add_on");
  for (const member of ["behaviorPack", "resourcePack"]) {
    assert.equal(await panel(member).locator("p.text-yellow-500").textContent(), "Invalid version number");
  }
  await panel("resourcePack").getByRole("button", { name: "Load Resource Pack" }).click();
  assert.deepEqual(await page.evaluate(() => [window.modals.isImportModalOpen, window.modals.importType]), [true, "ADDON"]);
  await page.evaluate(() => window.modals.closeImportModal());
});

describe("the texture-pack page", () => {
  const importedTexture = (project) => {
    const pack = project.texturePack;
    pack.importType = "FOLDER";
    pack.manifest.header.version = [1, 0, 0];
    pack.texts = [
      { packTextLanguage: "en_US.lang", packName: "Crisp", packDescription: "Sharp textures", translations: [] },
      { packTextLanguage: "es_ES.lang", packName: "Nítido", packDescription: "Texturas nítidas", translations: [] },
    ];
  };
  const box = () => page.locator("input, textarea");

  test("writes the name and description into every language and the version as typed", async () => {
    await showProject(page, "texture", "texture", importedTexture);
    assert.deepEqual(await Promise.all([0, 1, 2].map((i) => box().nth(i).inputValue())), ["Crisp", "1.0.0", "Sharp textures"]);
    await box().nth(0).fill("Crisper");
    await box().nth(2).fill("Sharper textures");
    await box().nth(1).fill("1,2,3");
    assert.deepEqual(await state(page, (s) => s.project.texturePack.manifest.header.version), [1, 2, 3]);
    await box().nth(1).fill("1.x");
    assert.equal(await box().nth(1).inputValue(), "1.x");
    await shoot("texture-imported-invalid-version");
    const texturePack = await state(page, (s) => s.project.texturePack);
    assert.deepEqual(
      texturePack.texts.map((t) => [t.packName, t.packDescription]),
      [
        ["Crisper", "Sharper textures"],
        ["Crisper", "Sharper textures"],
      ],
    );
    assert.equal(texturePack.manifest.header.version, "1.x", "the field shows what is stored");
    const saved = await projectJson(page, (p) => p.texturePack.manifest.header.version === "1.x" && p.texturePack.texts[1].packName === "Crisper");
    assert.equal(saved.texturePack.texts[1].packDescription, "Sharper textures");
  });

  test("a pack imported without language files is named by typing: the name and description make its English text", async () => {
    await showProject(page, "texture", "texture", (project) => {
      project.texturePack.importType = "FOLDER";
      project.texturePack.manifest.header.version = [1, 0, 0];
      project.texturePack.texts = [];
    });
    await box().nth(0).fill("Plain");
    await box().nth(2).fill("No texts came with it");
    const saved = await projectJson(page, (p) => p.texturePack.texts[0]?.packDescription === "No texts came with it");
    assert.deepEqual(saved.texturePack.texts, [{ packTextLanguage: "en_US.lang", packName: "Plain", packDescription: "No texts came with it", translations: [] }]);
  });

  test("before an import it is disabled and empty, and its button loads a texture pack", async () => {
    await showProject(page, "texture", "texture");
    for (let i = 0; i < 3; i++) {
      assert.equal(await box().nth(i).isDisabled(), true);
      assert.equal(await box().nth(i).inputValue(), "");
    }
    await page.getByRole("button", { name: "Load Texture Pack" }).click();
    assert.deepEqual(await page.evaluate(() => [window.modals.isImportModalOpen, window.modals.importType]), [true, "TEXTURE"]);
    await page.evaluate(() => window.modals.closeImportModal());
    // An import replaces the texture pack: the fields show what came in.
    await page.evaluate(() => {
      const { store } = window.harness;
      const project = store.getState().project;
      const texturePack = {
        ...project.texturePack,
        importType: "FOLDER",
        manifest: { ...project.texturePack.manifest, header: { ...project.texturePack.manifest.header, version: [3, 1, 0] } },
      };
      texturePack.texts = [{ packTextLanguage: "en_US.lang", packName: "Imported", packDescription: "From a folder", translations: [] }];
      store.getState().setProject({ ...project, texturePack });
    });
    await page.waitForFunction(() => document.querySelector("input")?.value === "Imported");
    assert.deepEqual(await Promise.all([0, 1, 2].map((i) => box().nth(i).inputValue())), ["Imported", "3.1.0", "From a folder"]);
    assert.equal(await page.getByRole("button", { name: "Delete Texture Pack" }).count(), 1);
  });
});

describe("the icon pickers", () => {
  const image = (width, height) => ({ name: `icon-${width}x${height}.png`, mimeType: "image/png", buffer: encodeRgba(width, height, Buffer.alloc(width * height * 4, 180)) });
  const picker = (slot) => page.locator(`[data-testid="${slot}-picker"]`);
  const slot = (name) => state(page, (s) => s.project.arts).then((arts) => arts[name]);
  // Toasts dismissed before still fade out: only those shown count.
  const shownToasts = '[data-sonner-toast]:not([data-removed="true"])';
  // A toast raised again under the id of one still leaving would stay hidden: wait until every one has left.
  const dismissAllToasts = async () => {
    await page.evaluate(() => window.harness.dismissToasts());
    await page.waitForFunction(() => document.querySelectorAll("[data-sonner-toast]").length === 0);
  };
  const toastText = () =>
    page
      .locator(shownToasts)
      .allTextContents()
      .then((texts) => texts.join(" | "));
  const choose = async (slotName, file) => {
    const [chooser] = await Promise.all([page.waitForEvent("filechooser"), picker(slotName).getByRole("button", { name: "Load Pack Icon" }).click()]);
    await chooser.setFiles(file);
  };

  test("an icon of a wrong size is refused with the sizes it must have; a right one is shown and deleted", async () => {
    await showProject(page, "world", "world", importedWorld);
    await dismissAllToasts();
    await choose("resourcePackIcon", image(128, 128));
    await page.waitForFunction((selector) => document.querySelectorAll(selector).length > 0, shownToasts);
    assert.match(await toastText(), /Image must be 64 x 64 or 256 x 256px/);
    assert.equal(await slot("resourcePackIcon"), null);
    await choose("resourcePackIcon", image(256, 256));
    await picker("resourcePackIcon").getByRole("img", { name: "Pack Icon" }).waitFor();
    assert.equal((await slot("resourcePackIcon")).size, "256x256");
    await picker("resourcePackIcon").getByRole("button", { name: "Delete Pack Icon" }).click();
    await picker("resourcePackIcon").getByRole("button", { name: "Load Pack Icon" }).waitFor();
    assert.equal(await slot("resourcePackIcon"), null);
  });

  test("each picker's Load Pack Icon opens its own chooser, and the icon lands in its own slot", async () => {
    await showProject(page, "world", "world", importedWorld);
    await choose("behaviorPackIcon", image(64, 64));
    await picker("behaviorPackIcon").getByRole("img", { name: "Pack Icon" }).waitFor();
    assert.equal((await slot("behaviorPackIcon")).size, "64x64");
    assert.deepEqual([await slot("worldIcon"), await slot("resourcePackIcon")], [null, null]);
  });

  test("the world icon must be 800 × 450; then the other pickers offer its copy", async () => {
    await showProject(page, "world", "world", importedWorld);
    await dismissAllToasts();
    await choose("worldIcon", image(1920, 1080));
    await page.waitForFunction((selector) => document.querySelectorAll(selector).length > 0, shownToasts);
    assert.match(await toastText(), /Image must be 800 x 450px/);
    await choose("worldIcon", image(800, 450));
    await picker("worldIcon").getByRole("img", { name: "Pack Icon" }).waitFor();
    assert.equal(await picker("worldIcon").getByRole("button", { name: "Duplicate Default" }).count(), 0);
    await picker("resourcePackIcon").getByRole("button", { name: "Duplicate Default" }).click();
    await picker("resourcePackIcon").getByRole("img", { name: "Pack Icon" }).waitFor();
    assert.equal((await slot("resourcePackIcon")).size, "256x256");
    await field("world", 0).fill("Alpha");
    await shoot("world-imported-with-icons");
  });
});

test("no page error was raised", () => {
  assert.deepEqual(harness.errors.map(String), []);
});
