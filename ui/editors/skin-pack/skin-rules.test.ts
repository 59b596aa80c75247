import { describe, expect, it } from "vitest";
import { newSkinPack, type Skin, type SkinPack } from "@/store";
import { distinctSkinName, exceedsFreeSkins, isPngFileName, refusedSkinSize, reorderedSkinPack, skinNameFromFileName, validateSkinForm, type SkinFormValues } from "./skin-rules";

const skin = (name: string, price: Skin["price"] = "paid"): Skin => ({
  name,
  file_name: `${name}.png`,
  file_path: `/s/${name}.png`,
  url_blob_path: `blob:${name}`,
  price,
  model: "default",
});

describe("skin files", () => {
  it.each([
    ["custom_Red_Knight.png", "Red Knight"],
    ["customSlim_Blue_Mage.png", "Blue Mage"],
    ["plain.png", "plain"],
    ["a.png.png", "a"],
  ])("%j gives the skin name %j", (fileName, expected) => {
    expect(skinNameFromFileName(fileName)).toBe(expected);
  });

  it.each([
    ["knight.png", true],
    ["knight.PNG", false],
    ["knight.jpg", false],
    ["knight", false],
    ["knight.png.gif", false],
  ])("%j is taken as a PNG: %s", (fileName, expected) => {
    expect(isPngFileName(fileName)).toBe(expected);
  });

  it.each([
    [64, 64, null, null],
    [128, 128, null, null],
    [64, 64, "64x64", null],
    [128, 128, "64x64", "64x64"],
    [64, 64, "128x128", "128x128"],
    [64, 32, null, "64x64"],
    [256, 256, null, "64x64"],
    [256, 256, "128x128", "64x64"],
  ])("a %d × %d image in a pack of %s is refused for %s", (width, height, resolution, expected) => {
    expect(refusedSkinSize(width, height, resolution)).toBe(expected);
  });

  it.each([
    ["Red Knight", [], "Red Knight"],
    ["Red Knight", ["Red Knight"], "Red Knight 2"],
    ["Red Knight", ["red_knight", "Red Knight 2"], "Red Knight 3"],
    ["Red Knight ", ["Red Knight"], "Red Knight 2"],
    ["Blue Mage", ["Red Knight"], "Blue Mage"],
  ])("%j among %j is named %j", (name, taken, expected) => {
    expect(distinctSkinName(name, taken)).toBe(expected);
  });
});

describe("the skin list", () => {
  function packOf(names: string[]): SkinPack {
    const pack = newSkinPack();
    pack.skinList = names.map((name) => skin(name));
    const translations = names.map((name) => ({ key: name, value: name }));
    pack.texts = [
      { ...pack.texts[0], translations },
      { packTextLanguage: "es_ES.lang", packName: "", packDescription: "", translations: [...translations] },
      { packTextLanguage: "fr_FR.lang", packName: "", packDescription: "", translations: translations.slice(0, 1) },
    ];
    return pack;
  }

  it("moves a skin with its translations in every language that holds them all", () => {
    const moved = reorderedSkinPack(packOf(["A", "B", "C"]), 0, 2);
    expect(moved.skinList.map((s) => s.name)).toEqual(["B", "C", "A"]);
    expect(moved.texts.map((t) => t.translations.map((entry) => entry.key))).toEqual([["B", "C", "A"], ["B", "C", "A"], ["A"]]);
  });

  it("keeps at most two free skins", () => {
    const list = [skin("A", "free"), skin("B", "free"), skin("C")];
    expect(exceedsFreeSkins(list, list[2])).toBe(true);
    expect(exceedsFreeSkins(list, list[0])).toBe(false);
    expect(exceedsFreeSkins([skin("A", "free"), skin("C")], skin("C"))).toBe(false);
  });
});

describe("the skin form", () => {
  const valid: SkinFormValues = { skinName: "Red Knight", model: "default", price: "paid", skinPackName: "Knights", skinPackVersion: "1.0.0" };
  it.each([
    [{}, {}],
    [{ skinName: "" }, { skinName: "pack.errors.nameRequired" }],
    [{ skinName: "Red  Knight" }, { skinName: "pack.errors.skinNameInvalid" }],
    [{ skinName: "Red_Knight" }, { skinName: "pack.errors.skinNameInvalid" }],
    [{ skinName: "Knight 2 " }, {}],
    [{ skinPackName: "ab" }, { skinPackName: "pack.errors.packNameInvalid" }],
    [{ skinPackName: "x".repeat(31) }, { skinPackName: "pack.errors.packNameInvalid" }],
    [{ skinPackName: "x".repeat(30) }, {}],
    [{ skinPackVersion: "  " }, { skinPackVersion: "pack.errors.versionRequired" }],
    [{ skinPackVersion: "1,2,3" }, {}],
    [{ skinPackVersion: "2" }, { skinPackVersion: "pack.errors.versionInvalid" }],
    [{ skinPackVersion: "1.2" }, { skinPackVersion: "pack.errors.versionInvalid" }],
  ])("with %j says %j", (changes, expected) => {
    expect(validateSkinForm({ ...valid, ...changes }, true)).toEqual(expected);
  });

  it("says nothing before the page has loaded", () => {
    expect(validateSkinForm({ ...valid, skinName: "" }, false)).toEqual({});
  });
});
