import { describe, expect, it } from "vitest";
import { art, named, project, text } from "@/tests/store/fixtures";
import { getDefaultTextLanguage, getProjectName, getProjectNameFormatted } from "./naming";
import { newAddonPack, newTexturePack } from "./templates";
import type { PackAnalysis } from "./types";

const withFolderName = (folderName: string) => ({ resourcePack: { folderName } }) as unknown as PackAnalysis;

describe("getDefaultTextLanguage", () => {
  it("prefers en_US.lang spelled exactly so", () => {
    const part = { texts: [text("fr_FR.lang", "Bonjour"), text("en_US.lang", "Hello")] };
    expect(getDefaultTextLanguage(part).packName).toBe("Hello");
  });

  it("takes the first text when English is spelled otherwise", () => {
    const part = { texts: [text("fr_FR.lang", "Bonjour"), text("en_us.lang", "Hello")] };
    expect(getDefaultTextLanguage(part).packName).toBe("Bonjour");
  });

  it.each([null, undefined, { texts: [] }])("gives an empty text for %j", (part) => {
    expect(getDefaultTextLanguage(part)).toEqual({ packTextLanguage: "", packName: "", packDescription: "", translations: [] });
  });
});

describe("getProjectName with a pack type", () => {
  const parts = named("My");

  it.each([
    ["world", project({ worldPack: parts.worldPack }), "My world"],
    ["world_skin", project({ worldPack: parts.worldPack, skinPack: parts.skinPack }), "My world"],
    ["mashup", project({ dynamicWorldPack: parts.dynamicWorldPack }), "My dynamic"],
    ["dynamic_world", project({ dynamicWorldPack: parts.dynamicWorldPack }), "My dynamic"],
    ["texture", project({ texturePack: parts.texturePack }), "My texture"],
    ["texture", project({ texturePack: parts.texturePack, packAnalysis: withFolderName("RP") }), "RP"],
    ["texture_skin", project({ texturePack: parts.texturePack, skinPack: parts.skinPack }), "My skins"],
    ["texture_skin", project({ texturePack: parts.texturePack, skinPack: parts.skinPack, packAnalysis: withFolderName("RP") }), "RP"],
    ["skin", project({ packType: "skin", skinPack: parts.skinPack }), "My skins"],
    ["add_on", project({ addonPack: parts.addonPack }), "My bp"],
  ])("%s of %#", (packType, record, expected) => {
    expect(getProjectName(record, packType)).toBe(expected);
  });

  it("names a skin project only when the project itself is a skin project", () => {
    expect(getProjectName(project({ packType: "world", skinPack: parts.skinPack }), "skin")).toBeUndefined();
  });

  it("names an add-on after its packs, then its art file names", () => {
    const noTexts = newAddonPack();
    noTexts.behaviorPack!.texts = [];
    noTexts.resourcePack!.texts = [];
    const arts = project().arts;
    const named = (changes: Partial<typeof arts>) => getProjectName(project({ addonPack: noTexts, arts: { ...arts, ...changes } }), "add_on");
    expect(named({ keyArt: art("Store Art/Castle_KeyArt.jpg") })).toBe("Castle");
    expect(named({ partnerArt: art("Marketing Art/Castle_PartnerArt.jpg") })).toBe("Castle");
    expect(named({ marketingArts: [art("x/_1.jpg")], storeArts: [art("Store Art/Fort_1.jpg")] })).toBe("Fort");
    expect(named({})).toBeUndefined();
  });

  it("gives nothing for a null project", () => {
    expect(getProjectName(null, "world")).toBeUndefined();
  });
});

describe("getProjectName without a pack type", () => {
  const parts = named("My");
  it.each([
    [{ skinPack: parts.skinPack, worldPack: parts.worldPack }, "My skins"],
    [{ texturePack: parts.texturePack, worldPack: parts.worldPack }, "My texture"],
    [{ texturePack: newTexturePack(), packAnalysis: withFolderName("RP") }, "RP"],
    [{ worldPack: parts.worldPack, dynamicWorldPack: parts.dynamicWorldPack }, "My world"],
    [{ dynamicWorldPack: parts.dynamicWorldPack }, "My dynamic"],
    [{ addonPack: parts.addonPack }, undefined],
  ])("%#", (record, expected) => {
    expect(getProjectName(project(record))).toBe(expected);
  });
});

describe("getProjectNameFormatted", () => {
  const worldNamed = (name: string) => {
    const { worldPack } = named("");
    worldPack.world!.texts = [text("en_US.lang", name)];
    return project({ worldPack });
  };

  it.each([
    ["my cool World", "myCoolWorld"],
    ["Épic (big) map", "picbigMap"],
    ["  Sky   high  ", "SkyHigh"],
    ["MIXED case WORDS", "MIXEDCaseWords"],
    ["a /Slash", "aslash"],
    ["a /SLASH", "aslash"],
    ["keep_under-score.dot ok", "keep_under-score.dotOk"],
    ["¿¡ ()", ""],
    ["", ""],
  ])("%j → %j", (name, expected) => {
    expect(getProjectNameFormatted(worldNamed(name), "world")).toBe(expected);
  });

  it("gives nothing when the project has no name", () => {
    expect(getProjectNameFormatted(project(), "world")).toBeUndefined();
    expect(getProjectNameFormatted(null)).toBeUndefined();
  });
});
