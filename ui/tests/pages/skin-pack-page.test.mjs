// The skin-pack page in Chromium on the fake host bridge: adding, ordering, naming, pricing and
// deleting skins, with the translations of every language in step, "skins.json", the pack fields,
// the preview's toggles and its drawing context.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { generatedSkin } from "../generated-skins.mjs";
import { openEditorHarness, projectJson, showProject, state } from "./harness/editor-harness.mjs";
import { recordWebglContexts, webglContextCounts } from "./webgl-contexts.mjs";

const shots = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../test-results/skin-pack-page");
let harness;
let page;

before(async () => {
  mkdirSync(shots, { recursive: true });
  harness = await openEditorHarness();
  page = harness.page;
  await page.evaluate(recordWebglContexts);
});
after(() => harness?.close());

/** A skin pack with English, Spanish and French texts. */
function threeLanguages(project) {
  project.skinPack.texts = ["en_US.lang", "es_ES.lang", "fr_FR.lang"].map((packTextLanguage) => ({ packTextLanguage, packName: "", packDescription: "", translations: [] }));
}

const png = (name, options = {}) => ({ name, mimeType: "image/png", buffer: generatedSkin(options) });

async function openSkinPage(prepare = threeLanguages) {
  await dismissToasts();
  await showProject(page, "skin", "skin", prepare);
  await page.waitForSelector('[data-testid="skin-pack-page"] canvas#skin_container');
}

/** Chooses the files in the page's file input and waits until the addition has settled. */
async function addSkins(files, expectedCount) {
  await page.setInputFiles("#skin-files", files);
  await page.waitForFunction((count) => !document.querySelector("[role=status]") && window.harness.store.getState().project.skinPack.skinList.length === count, expectedCount, {
    timeout: 30000,
  });
  await page.waitForTimeout(300);
}

const skins = () => state(page, (s) => s.project.skinPack.skinList.map((skin) => skin.name));
const translations = () => state(page, (s) => s.project.skinPack.texts.map((text) => text.translations.map((entry) => `${entry.key}=${entry.value}`)));
const current = () => state(page, (s) => ({ name: s.skin.name, model: s.skin.model, price: s.skin.price }));
const toasts = () => page.locator("[data-sonner-toast]").allTextContents();
const fakeFile = (relative) =>
  page.evaluate((relative) => {
    const { bridge, appData, store } = window.harness;
    const file = `${appData}/Projects/${store.getState().project.uuid}/out/Content/skin_pack/${relative}`;
    return bridge.fs.exists(file) ? Array.from(bridge.fs.readBytes(file)) : null;
  }, relative);
async function dismissToasts() {
  await page.evaluate(() => window.harness.dismissToasts());
  await page.waitForFunction(() => document.querySelectorAll("[data-sonner-toast]").length === 0);
}

describe("a new skin pack", () => {
  test("shows Steve, disables what needs a skin, and shows the pack's defaults without writing them", async () => {
    await openSkinPage();
    assert.equal(await page.locator('[data-testid="skin-row"]').count(), 0);
    assert.deepEqual(await current(), { name: "Steve", model: "default", price: "paid" });
    assert.equal(await page.locator("#skinName").isDisabled(), true);
    assert.equal(await page.getByRole("button", { name: "Delete Skin" }).isDisabled(), true);
    assert.equal(await page.locator("#skinPackName").inputValue(), "Default Pack Name");
    assert.equal(await page.locator("#skinPackVersion").inputValue(), "1.0.0");
    assert.deepEqual(await state(page, (s) => s.project.skinPack.texts.map((t) => t.packName)), ["", "", ""]);
  });

  test("switches between the two placeholders; the price switch leaves them", async () => {
    await openSkinPage();
    await page.getByRole("radio", { name: "Alex" }).click();
    assert.equal(await state(page, (s) => s.skin.name), "Alex");
    await page.getByRole("radio", { name: "Free" }).click();
    assert.equal(await state(page, (s) => s.skin.price), "paid");
    await page.getByRole("radio", { name: "Steve" }).click();
    assert.equal(await state(page, (s) => s.skin.name), "Steve");
  });
});

describe("adding skins", () => {
  test("a 64 × 64 custom_Red_Knight.png becomes Red Knight, current, stored byte for byte, translated in every language", async () => {
    await openSkinPage();
    const file = png("custom_Red_Knight.png");
    await addSkins([file], 1);
    assert.deepEqual(await skins(), ["Red Knight"]);
    assert.deepEqual(await current(), { name: "Red Knight", model: "default", price: "paid" });
    assert.equal(await state(page, (s) => s.project.skinPack.skinResolution), "64x64");
    assert.deepEqual(await fakeFile("Red Knight.png"), Array.from(file.buffer));
    assert.deepEqual(await translations(), Array(3).fill(["Red_Knight=Red Knight"]));
    assert.equal(await page.locator("#skinName").inputValue(), "Red Knight");
    await projectJson(page, (p) => p.skinPack.skinList.length === 1);
  });

  test("slim skins are found by their transparent arm columns", async () => {
    await openSkinPage();
    await addSkins([png("Wide.png"), png("Narrow.png", { slim: true })], 2);
    assert.deepEqual(await state(page, (s) => s.project.skinPack.skinList.map((skin) => skin.model)), ["default", "slim"]);
  });

  const refusals = [
    ["a 128 × 128 skin in a 64 × 64 pack", { size: 64 }, { size: 128 }, "Image must be 64x64"],
    ["a 64 × 64 skin in a 128 × 128 pack", { size: 128 }, { size: 64 }, "Image must be 128x128"],
    ["a 64 × 32 skin", null, { size: 64, height: 32 }, "Image must be 64x64"],
    ["a 256 × 256 skin", null, { size: 256 }, "Image must be 64x64"],
  ];
  for (const [what, first, refused, message] of refusals) {
    test(`${what} is refused with a message`, async () => {
      await openSkinPage();
      if (first) await addSkins([png("First.png", first)], 1);
      await dismissToasts();
      await page.setInputFiles("#skin-files", [png("Refused.png", refused)]);
      await page.waitForFunction(() => document.querySelectorAll("[data-sonner-toast]").length > 0);
      assert.ok(
        (await toasts()).some((text) => text.includes(message)),
        String(await toasts()),
      );
      assert.deepEqual(await skins(), first ? ["First"] : []);
    });
  }

  test("after the last skin is deleted the next skin may have either size", async () => {
    await openSkinPage();
    await addSkins([png("Small.png", { size: 64 })], 1);
    await page.getByRole("button", { name: "Delete Skin" }).click();
    await page.waitForFunction(() => window.harness.store.getState().project.skinPack.skinList.length === 0);
    assert.equal(await state(page, (s) => s.project.skinPack.skinResolution), null);
    await addSkins([png("Large.png", { size: 128 })], 1);
    assert.equal(await state(page, (s) => s.project.skinPack.skinResolution), "128x128");
  });

  test("a JPEG or an upper-case .PNG is refused with a message; a GIF in the choice refuses it all", async () => {
    await openSkinPage();
    await dismissToasts();
    await page.setInputFiles("#skin-files", [{ name: "photo.jpg", mimeType: "image/jpeg", buffer: generatedSkin() }, png("LOUD.PNG"), png("Quiet.png")]);
    await page.waitForFunction(() => window.harness.store.getState().project.skinPack.skinList.length === 1);
    const shown = (await toasts()).join(" | ");
    assert.match(shown, /Skins must be \.png files/);
    assert.deepEqual(await skins(), ["Quiet"]);
    await dismissToasts();
    await page.setInputFiles("#skin-files", [png("A.png"), png("B.png"), png("C.png"), { name: "moving.gif", mimeType: "image/gif", buffer: Buffer.from("GIF89a") }]);
    await page.waitForFunction(() => document.querySelectorAll("[data-sonner-toast]").length > 0);
    assert.match((await toasts()).join(" | "), /Image must be a \.png \| \.jpg \| jpeg file/);
    assert.deepEqual(await skins(), ["Quiet"]);
  });

  test("files whose names clean to one name get distinct names and files", async () => {
    await openSkinPage();
    const [first, second] = [png("Red_Knight.png", { hue: 0 }), png("custom_Red Knight.png", { hue: 120 })];
    await addSkins([first, second], 2);
    await addSkins([png("red knight.png", { hue: 240 })], 3);
    assert.deepEqual(await skins(), ["Red Knight", "Red Knight 2", "red knight 3"]);
    assert.deepEqual(await fakeFile("Red Knight.png"), Array.from(first.buffer));
    assert.deepEqual(await fakeFile("Red Knight 2.png"), Array.from(second.buffer));
    const paths = await state(page, (s) => s.project.skinPack.skinList.map((skin) => skin.file_path));
    assert.equal(new Set(paths).size, 3);
    assert.equal(await page.locator('[data-testid="skin-row"]').count(), 3);
  });

  test("without the host window nothing is added", async () => {
    await openSkinPage();
    await page.evaluate(() => window.harness.bridge.uninstall());
    try {
      await page.setInputFiles("#skin-files", [png("Offline.png")]);
      await page.waitForFunction(() => document.querySelectorAll("[data-sonner-toast]").length > 0);
      assert.match((await toasts()).join(" | "), /This feature is not available yet/);
      assert.equal(await page.locator("[role=status]").count(), 0);
      assert.deepEqual(await skins(), []);
    } finally {
      await page.evaluate(() => window.harness.reinstallBridge());
    }
  });

  test("a failed image write clears the loading cover and says which file failed", async () => {
    await openSkinPage();
    await page.evaluate(() => {
      const { bridge } = window.harness;
      bridge.handle("plugin:fs|write_file", (args, call) => {
        const target = decodeURIComponent(call.headers.path);
        if (target.endsWith("Unlucky.png")) throw "disk full";
        bridge.fs.writeFile(target, args);
      });
    });
    try {
      await dismissToasts();
      await page.setInputFiles("#skin-files", [png("Unlucky.png")]);
      await page.waitForFunction(() => document.querySelectorAll("[data-sonner-toast]").length > 0);
      assert.match((await toasts()).join(" | "), /Couldn't save the skin image Unlucky\.png/);
      await page.waitForFunction(() => !document.querySelector("[role=status]"));
    } finally {
      await page.evaluate(() => window.harness.reinstallBridge());
    }
  });
});

describe("the skin list", () => {
  const NAMES = ["Red Knight", "Blue Mage", "Green Elf"];
  const openWithThree = async () => {
    await openSkinPage();
    await addSkins(
      NAMES.map((name, i) => png(name.replace(" ", "_") + ".png", { hue: i * 120 })),
      3,
    );
  };
  const rows = () => page.locator('[data-testid="skin-row"]');

  test("dragging the first skin to the end moves it and its translations, and rewrites skins.json", async () => {
    await openWithThree();
    const first = await rows().nth(0).boundingBox();
    const last = await rows().nth(2).boundingBox();
    await page.mouse.move(first.x + 50, first.y + 20);
    await page.mouse.down();
    await page.mouse.move(first.x + 50, first.y + 30, { steps: 5 });
    await page.mouse.move(last.x + 50, last.y + 35, { steps: 15 });
    await page.mouse.up();
    await page.waitForFunction(() => window.harness.store.getState().project.skinPack.skinList[2].name === "Red Knight");
    assert.deepEqual(await skins(), ["Blue Mage", "Green Elf", "Red Knight"]);
    assert.deepEqual(await translations(), Array(3).fill(["Blue_Mage=Blue Mage", "Green_Elf=Green Elf", "Red_Knight=Red Knight"]));
    const expected = [
      "{",
      '    "skins": [',
      ...["Blue_Mage", "Green_Elf", "Red_Knight"].flatMap((name, i) => [
        "        {",
        `            "localization_name": "${name}",`,
        '            "geometry": "geometry.humanoid.custom",',
        `            "texture": "custom_${name}.png",`,
        '            "type": "paid"',
        i < 2 ? "        }," : "        }",
      ]),
      "    ],",
      '    "serialize_name": "",',
      '    "localization_name": ""',
      "}",
    ].join("\n");
    await page.waitForFunction(() => {
      const { bridge, appData, store } = window.harness;
      const file = `${appData}/Projects/${store.getState().project.uuid}/out/Content/skin_pack/skins.json`;
      return bridge.fs.exists(file);
    });
    assert.equal(Buffer.from(await fakeFile("skins.json")).toString("utf8"), expected);
    await projectJson(page, (p) => p.skinPack.skinList[0].name === "Blue Mage");
  });

  test("arrow keys select, Enter renames the highlighted skin in every language, even from another field", async () => {
    await openWithThree();
    await rows().nth(0).click();
    await page.waitForFunction(() => window.harness.store.getState().skin.name === "Red Knight");
    await page.locator("#skinPackName").focus();
    await page.keyboard.press("ArrowDown");
    await page.waitForFunction(() => window.harness.store.getState().skin.name === "Blue Mage");
    await page.keyboard.press("ArrowUp");
    await page.waitForFunction(() => window.harness.store.getState().skin.name === "Red Knight");
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("Enter");
    const rename = rows().nth(0).locator("input");
    await rename.waitFor();
    await page.waitForFunction(() => document.activeElement?.closest('[data-testid="skin-row"]'));
    await rename.fill("Dark Knight");
    await page.keyboard.press("Enter");
    assert.equal(await rows().nth(0).locator("input").count(), 0);
    assert.deepEqual(await skins(), ["Dark Knight", "Blue Mage", "Green Elf"]);
    assert.deepEqual(await translations(), Array(3).fill(["Dark_Knight=Dark Knight", "Blue_Mage=Blue Mage", "Green_Elf=Green Elf"]));
    assert.equal(await page.locator("#skinName").inputValue(), "Dark Knight");
    const saved = await projectJson(page, (p) => p.skinPack.skinList[0].name === "Dark Knight");
    assert.deepEqual(saved.skinPack.texts[2].translations[0], { key: "Dark_Knight", value: "Dark Knight" });
  });

  test("a clicked row takes the focus: Enter renames it and presses no button; Escape gives the old name back", async () => {
    await openWithThree();
    let choosers = 0;
    const countChooser = () => choosers++;
    page.on("filechooser", countChooser);
    try {
      // The last button pressed keeps the focus until something else takes it.
      await page.getByRole("button", { name: "Import Skins" }).click();
      await page.waitForFunction(() => document.activeElement?.textContent === "Import Skins");
      await page.waitForTimeout(200);
      const before = choosers;
      await rows().nth(1).click();
      await page.waitForFunction(() => window.harness.store.getState().skin.name === "Blue Mage");
      assert.equal(
        await rows()
          .nth(1)
          .evaluate((row) => row === document.activeElement),
        true,
      );
      await page.keyboard.press("Enter");
      const rename = rows().nth(1).locator("input");
      await rename.waitFor();
      await page.waitForFunction(() => document.activeElement?.tagName === "INPUT" && document.activeElement.closest('[data-testid="skin-row"]'));
      await page.keyboard.press("End");
      await page.keyboard.type(" Two");
      assert.equal(await state(page, (s) => s.skin.name), "Blue Mage Two");
      await page.keyboard.press("Escape");
      assert.equal(await rename.count(), 0);
      assert.deepEqual(await skins(), ["Red Knight", "Blue Mage", "Green Elf"]);
      assert.deepEqual(await translations(), Array(3).fill(["Red_Knight=Red Knight", "Blue_Mage=Blue Mage", "Green_Elf=Green Elf"]));
      assert.equal(await page.locator("#skinName").inputValue(), "Blue Mage");
      assert.equal(
        await rows()
          .nth(1)
          .evaluate((row) => row === document.activeElement),
        true,
      );
      assert.equal(choosers, before);
    } finally {
      page.off("filechooser", countChooser);
    }
  });

  test("Enter on a button presses the button and starts no rename", async () => {
    await openWithThree();
    await rows().nth(0).click();
    await page.waitForFunction(() => window.harness.store.getState().skin.name === "Red Knight");
    await page.getByRole("button", { name: "T-Pose" }).focus();
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.activeElement?.getAttribute("aria-pressed") === "true");
    await page.waitForTimeout(400);
    assert.equal(await rows().locator("input").count(), 0);
  });

  test("deleting keeps the list and translations in step and picks the skin that took the place", async () => {
    await openWithThree();
    await rows().nth(1).click();
    await page.waitForFunction(() => window.harness.store.getState().skin.name === "Blue Mage");
    await page.getByRole("button", { name: "Delete Skin" }).click();
    await page.waitForFunction(() => window.harness.store.getState().project.skinPack.skinList.length === 2);
    assert.equal((await current()).name, "Green Elf");
    assert.deepEqual(await translations(), Array(3).fill(["Red_Knight=Red Knight", "Green_Elf=Green Elf"]));
    assert.equal(await fakeFile("Blue Mage.png"), null);
    await page.getByRole("button", { name: "Delete Skin" }).click();
    await page.waitForFunction(() => window.harness.store.getState().project.skinPack.skinList.length === 1);
    assert.equal((await current()).name, "Red Knight");
    await page.getByRole("button", { name: "Delete Skin" }).click();
    await page.waitForFunction(() => window.harness.store.getState().project.skinPack.skinList.length === 0);
    assert.equal((await current()).name, "Steve");
    assert.deepEqual(await translations(), [[], [], []]);
    const saved = await projectJson(page, (p) => p.skinPack.skinList.length === 0);
    assert.equal(saved.skinPack.skinResolution, null);
  });

  test("at most two skins are free", async () => {
    await openWithThree();
    for (const index of [0, 1]) {
      await rows().nth(index).click();
      await page.waitForFunction((name) => window.harness.store.getState().skin.name === name, NAMES[index]);
      await page.getByRole("radio", { name: "Free" }).click();
    }
    await rows().nth(2).click();
    await page.waitForFunction(() => window.harness.store.getState().skin.name === "Green Elf");
    await dismissToasts();
    await page.getByRole("radio", { name: "Free" }).click();
    await page.waitForFunction(() => document.querySelectorAll("[data-sonner-toast]").length > 0);
    assert.match((await toasts()).join(" | "), /You can only have 2 free skins in a Pack\./);
    assert.deepEqual(await state(page, (s) => s.project.skinPack.skinList.map((skin) => skin.price)), ["free", "free", "paid"]);
    assert.equal(await page.getByRole("radio", { name: "Paid" }).getAttribute("aria-checked"), "true");
    await rows().nth(0).click();
    await page.waitForFunction(() => window.harness.store.getState().skin.name === "Red Knight");
    await page.getByRole("radio", { name: "Paid" }).click();
    assert.deepEqual(await state(page, (s) => s.project.skinPack.skinList.map((skin) => skin.price)), ["paid", "free", "paid"]);
    await projectJson(page, (p) => p.skinPack.skinList[0].price === "paid" && p.skinPack.skinList[1].price === "free");
  });

  const DELETE_SKIN = { es: "Eliminar aspecto", fr: "Supprimer le skin" };
  test("keeps its translations in step in Spanish and French too", async () => {
    for (const language of ["es", "fr"]) {
      await page.evaluate((language) => window.harness.store.getState().changeLanguage(language, false), language);
      await openWithThree();
      await rows().nth(2).click();
      await page.waitForFunction(() => window.harness.store.getState().skin.name === "Green Elf");
      await page.locator("#skinName").fill("Wood Elf");
      await page.getByRole("button", { name: DELETE_SKIN[language] }).click();
      await page.waitForFunction(() => window.harness.store.getState().project.skinPack.skinList.length === 2);
      assert.deepEqual(await translations(), Array(3).fill(["Red_Knight=Red Knight", "Blue_Mage=Blue Mage"]), language);
    }
    await page.evaluate(() => window.harness.store.getState().changeLanguage("en", false));
  });
});

describe("the pack fields", () => {
  test("the name goes into every language, valid or not, and says when it is too short", async () => {
    await openSkinPage();
    await page.locator("#skinPackName").fill("My");
    assert.match(await page.locator('[data-testid="skin-pack-page"]').innerText(), /The name must be 3-30 characters\./);
    assert.deepEqual(await state(page, (s) => s.project.skinPack.texts.map((t) => t.packName)), ["My", "My", "My"]);
    await page.locator("#skinPackName").fill("My Cool Pack");
    await projectJson(page, (p) => p.skinPack.texts.every((t) => t.packName === "My Cool Pack"));
  });

  test("the version stores what it shows, reads commas as dots and says what is wrong", async () => {
    await openSkinPage();
    const version = page.locator("#skinPackVersion");
    const pageText = () => page.locator('[data-testid="skin-pack-page"]').innerText();
    for (const [typed, stored, message] of [
      ["2.1.0", [2, 1, 0], null],
      ["1,2,3", [1, 2, 3], null],
      ["2", [2], /Version must be a valid version number/],
      ["", "", /Version is required/],
    ]) {
      await version.fill(typed);
      assert.equal(await version.inputValue(), typed);
      assert.deepEqual(await state(page, (s) => s.project.skinPack.manifest.header.version), stored, typed);
      if (message) assert.match(await pageText(), message, typed);
      else assert.doesNotMatch(await pageText(), /Version must be|Version is required/, typed);
    }
    await projectJson(page, (p) => p.skinPack.manifest.header.version === "");
  });
});

describe("the preview", () => {
  test("the toggles follow their rules, and each pose draws differently", async () => {
    await openSkinPage();
    await addSkins(
      ["Red_Knight", "Blue_Mage", "Green_Elf", "Gold_Miner", "Night_Owl", "Sea_Wolf"].map((name, i) => png(`${name}.png`, { hue: i * 60, slim: i % 2 === 1 })),
      6,
    );
    const toggle = (name) => page.getByRole("button", { name, exact: true });
    const shot = async (name) => {
      await page.waitForTimeout(300);
      await page.screenshot({ path: path.join(shots, `${name}.png`) });
      return page.locator("#skin_container").screenshot();
    };
    const front = await shot("six-skins");
    await toggle("T-Pose").click();
    const tpose = await shot("t-pose");
    await toggle("T-Pose").click();
    await toggle("Exploded").click();
    assert.deepEqual([await toggle("T-Pose").isDisabled(), await toggle("Body Layer").isDisabled(), await toggle("Armor Layer").isDisabled()], [true, true, false]);
    const exploded = await shot("exploded");
    await toggle("Exploded").click();
    await toggle("Body Layer").click();
    assert.equal(await toggle("Exploded").isDisabled(), true);
    const overlayOnly = await shot("body-layer-hidden");
    await toggle("Body Layer").click();
    await toggle("Armor Layer").click();
    const baseOnly = await shot("armor-layer-hidden");
    await toggle("Armor Layer").click();
    await page.getByRole("button", { name: "Preview background #FFFFFF" }).click();
    const white = await shot("white-background");
    const images = [front, tpose, exploded, overlayOnly, baseOnly, white].map((image) => image.toString("base64"));
    assert.equal(new Set(images).size, images.length, "every pose and background draws its own picture");
  });

  test("twenty visits to the page leave one live WebGL context", async () => {
    for (let visit = 0; visit < 20; visit++) {
      await page.evaluate(() => window.harness.hide());
      await page.evaluate(() => window.harness.show("skin"));
      await page.waitForSelector("canvas#skin_container");
    }
    // The contexts of the pages left are released as they unmount.
    await page.waitForFunction(() => window.__webglContexts.filter((made) => !made.isContextLost()).length === 1, null, { timeout: 5000 }).catch(() => undefined);
    const counts = await webglContextCounts(page);
    assert.ok(counts.made >= 20, `${counts.made} contexts made`);
    assert.equal(counts.live, 1);
  });
});

test("no page error was raised", () => {
  assert.deepEqual(harness.errors.map(String), []);
});
