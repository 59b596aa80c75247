import { beforeEach, describe, expect, it } from "vitest";
import { createAppStore } from "@/app-store/app-store";
import { fixProjectTexts } from "./fix-texts";
import { named, project, text } from "@/tests/store/fixtures";
import { newAddonPack, newSkinPack, newTexturePack, newWorldPack } from "./model/templates";
import type { PackAnalysis, PackPart, Project } from "./model/types";
import type { TextTarget } from "./slice-types";
import { getDefaultLangIndex, getTextPart } from "./texts";

let store: ReturnType<typeof createAppStore>;
const state = () => store.getState();

function worldWithPacks(): Project {
  const worldPack = newWorldPack();
  const pack = (): PackPart => ({ ...newTexturePack(), texts: [text("en_US.lang", "old"), text("fr_FR.lang", "vieux")] });
  return project({ packType: "world", worldPack: { ...worldPack, behaviorPack: pack(), resourcePack: pack() } });
}

beforeEach(() => {
  store = createAppStore();
});

describe("updateTextName and updateTextDescription", () => {
  it("gives a world's packs the name with their suffix and the same description", () => {
    store.setState({ project: worldWithPacks() });
    state().updateTextName("WORLD", "Sky");
    state().updateTextDescription("WORLD", "High up");
    const { world, behaviorPack, resourcePack } = state().project!.worldPack!;
    expect(world!.texts[0]).toMatchObject({ packName: "Sky", packDescription: "High up" });
    expect(behaviorPack!.texts[0]).toMatchObject({ packName: "Sky Behavior Pack", packDescription: "High up" });
    expect(resourcePack!.texts[0]).toMatchObject({ packName: "Sky Resource Pack", packDescription: "High up" });
    expect(behaviorPack!.texts[1].packName).toBe("vieux");
  });

  it("changes only the world's own name when its default text is not at index 0", () => {
    const record = worldWithPacks();
    record.worldPack!.world!.texts = [text("fr_FR.lang"), text("en_US.lang")];
    record.worldPack!.world!.defaultLangIndex = 1;
    store.setState({ project: record });
    state().updateTextName("WORLD", "Sky");
    expect(state().project!.worldPack!.world!.texts.map((t) => t.packName)).toEqual(["", "Sky"]);
    expect(state().project!.worldPack!.behaviorPack!.texts[0].packName).toBe("old");
  });

  it.each<[TextTarget, (p: Project) => { texts: { packName: string }[] } | undefined]>([
    ["SKIN", (p) => p.skinPack!],
    ["WORLD_BEHAVIOR_PACK", (p) => p.worldPack!.behaviorPack],
    ["WORLD_RESOURCE_PACK", (p) => p.worldPack!.resourcePack],
    ["DYNAMIC_WORLD", (p) => p.dynamicWorldPack!.world],
    ["ADDON_BEHAVIOR_PACK", (p) => p.addonPack!.behaviorPack],
    ["ADDON_RESOURCE_PACK", (p) => p.addonPack!.resourcePack],
  ])("sets the name of %s and publishes a new record", (target, pick) => {
    const parts = named("x");
    const record = project({ ...parts, worldPack: worldWithPacks().worldPack });
    store.setState({ project: record });
    state().updateTextName(target, "New");
    expect(pick(state().project!)!.texts[0].packName).toBe("New");
    expect(state().project).not.toBe(record);
  });

  it("does nothing for NONE, an unknown target or no project", () => {
    const record = worldWithPacks();
    store.setState({ project: record });
    state().updateTextName("NONE", "x");
    state().updateTextName("TEXTURE" as TextTarget, "x");
    expect(state().project).toBe(record);
    expect(state().outputLogs.map((log) => log.message)).toEqual(['[DEBUG] |INVALID TEXT TYPE| "TEXTURE"']);
    store.setState({ project: null });
    expect(() => state().updateTextName("WORLD", "x")).not.toThrow();
  });

  it("fails for a part without defaultLangIndex, unless a description gets an index", () => {
    const record = worldWithPacks();
    delete (record.worldPack!.world as Partial<PackPart>).defaultLangIndex;
    store.setState({ project: record });
    expect(() => state().updateTextName("WORLD", "x")).toThrow("defaultLangIndex is required");
    expect(() => state().updateTextDescription("WORLD", "x")).toThrow("defaultLangIndex is required");
    expect(state().project).toBe(record);
    state().updateTextDescription("WORLD", "given", 0);
    expect(state().project!.worldPack!.world!.texts[0].packDescription).toBe("given");
  });

  it("gives a part imported without language files an English text to hold the name", () => {
    const addonPack = newAddonPack();
    addonPack.behaviorPack!.texts = [];
    store.setState({ project: project({ packType: "add_on", addonPack }) });
    state().updateTextName("ADDON_BEHAVIOR_PACK", "Mobs");
    expect(state().project!.addonPack!.behaviorPack!.texts).toEqual([text("en_US.lang", "Mobs")]);
    expect(state().project!.addonPack!.behaviorPack!.defaultLangIndex).toBe(0);
  });
});

describe("updateTextValue", () => {
  it("replaces one translation value and ignores missing positions", () => {
    const skinPack = newSkinPack();
    skinPack.texts = [{ ...text("en_US.lang"), translations: [{ key: "skin.a", value: "A" }] }];
    store.setState({ project: project({ skinPack }) });
    state().updateTextValue("SKIN", "Alpha", 0, 0);
    expect(state().project!.skinPack!.texts[0].translations).toEqual([{ key: "skin.a", value: "Alpha" }]);
    const unchanged = state().project;
    state().updateTextValue("SKIN", "Alpha", 0, 0);
    state().updateTextValue("SKIN", "x", 0, 5);
    state().updateTextValue("SKIN", "x", 3, 0);
    expect(state().project).toBe(unchanged);
    expect(skinPack.texts[0].translations[0].value).toBe("A");
  });
});

describe("language lists", () => {
  beforeEach(() => store.setState({ project: worldWithPacks() }));

  it("finds, adds and removes languages of the four targets", () => {
    expect(state().getIndexByLanguage("WORLD_BEHAVIOR_PACK", "fr_FR.lang")).toBe(1);
    expect(state().getIndexByLanguage("WORLD_BEHAVIOR_PACK", "fr_fr.lang")).toBe(-1);
    expect(state().addLanguage("WORLD", text("es_ES.lang", "Cielo"))).toBe(1);
    expect(state().getIndexByLanguage("WORLD", "es_ES.lang")).toBe(1);
    state().removeLanguage("WORLD", 0);
    expect(state().project!.worldPack!.world!.texts.map((t) => t.packTextLanguage)).toEqual(["es_ES.lang"]);
  });

  it("answers for other targets and without a project", () => {
    expect(state().addLanguage("ADDON_BEHAVIOR_PACK", text("es_ES.lang"))).toBe(0);
    expect(state().getIndexByLanguage("DYNAMIC_WORLD", "en_US.lang")).toBe(-1);
    store.setState({ project: null });
    expect(state().addLanguage("WORLD", text("es_ES.lang"))).toBe(-1);
  });

  it("adds to a skin pack with an empty text list, but not to an empty world text list", () => {
    const skinPack = { ...newSkinPack(), texts: [] };
    const record = worldWithPacks();
    record.worldPack!.world!.texts = [];
    store.setState({ project: { ...record, skinPack } });
    expect(state().addLanguage("SKIN", text("en_US.lang"))).toBe(0);
    expect(state().addLanguage("WORLD", text("en_US.lang"))).toBe(-1);
  });

  it("adds and removes translation lines of one language", () => {
    state().addLanguageKey("WORLD_RESOURCE_PACK", "fr_FR.lang", { key: "a", value: "1" });
    state().addLanguageKey("WORLD_RESOURCE_PACK", "fr_FR.lang", { key: "b", value: "2" });
    state().addLanguageKey("WORLD_RESOURCE_PACK", "de_DE.lang", { key: "c", value: "3" });
    state().removeLanguageKey("WORLD_RESOURCE_PACK", "fr_FR.lang", 0);
    const texts = getTextPart(state().project!, "WORLD_RESOURCE_PACK")!.texts;
    expect(texts[1].translations).toEqual([{ key: "b", value: "2" }]);
    expect(texts[0].translations).toEqual([]);
  });
});

describe("the default text", () => {
  it("takes the English text as the default, else the first", () => {
    expect(getDefaultLangIndex([text("de_DE.lang"), text("EN_us.lang")])).toBe(1);
    expect(getDefaultLangIndex([text("de_DE.lang")])).toBe(0);
    expect(getDefaultLangIndex([])).toBe(0);
  });
});

describe("fixProjectTexts", () => {
  const analysis = (changes: Partial<PackAnalysis>) =>
    ({
      isWorldPack: false,
      isDynamicWorldPack: false,
      isSkinPack: false,
      hasBehaviorPack: false,
      hasResourcePack: false,
      defaultPackName: "Castle",
      skinPackPaths: { skinFiles: [], textFiles: [], manifest: "", text_json: "", skins_json: "" },
      ...changes,
    }) as PackAnalysis;

  it("orders English first, sets the index and fills blank names", () => {
    const worldPack = newWorldPack();
    worldPack.world!.texts = [text("fr_FR.lang", " ", "Desc FR"), text("EN_us.lang")];
    worldPack.world!.defaultLangIndex = 1;
    worldPack.world!.manifest.header.name = "My Castle";
    const fixed = fixProjectTexts(project({ worldPack, packAnalysis: analysis({ isWorldPack: true }) }));
    const world = fixed.worldPack!.world!;
    expect(world.texts).toEqual([text("EN_us.lang", "Castle", "Default Castle World Pack Description"), text("fr_FR.lang", "Castle", "Desc FR")]);
    expect(world.defaultLangIndex).toBe(0);
    expect(world.manifest.header.name).toBe("pack.name");
  });

  it("gives a world without language files one English text", () => {
    const worldPack = newWorldPack();
    worldPack.world!.texts = [];
    const packs = { behaviorPack: { ...newTexturePack(), texts: [] } };
    const fixed = fixProjectTexts(project({ worldPack: { ...worldPack, ...packs }, packAnalysis: analysis({ isWorldPack: true, hasBehaviorPack: true }) }));
    expect(fixed.worldPack!.world!.texts).toEqual([text("en_US.lang", "Castle", "Default Castle World Pack Description")]);
    expect(fixed.worldPack!.behaviorPack!.texts).toEqual([text("en_US.lang", "Castle Behavior Pack", "Default Castle Behavior Pack Description")]);
  });

  it("leaves a skin pack with its texts file and language files untouched", () => {
    const skinPack = { ...newSkinPack(), texts: [] };
    const paths = { skinFiles: [], textFiles: ["texts/en_US.lang"], manifest: "", text_json: "texts/languages.json", skins_json: "" };
    const record = project({ skinPack, packAnalysis: analysis({ isSkinPack: true, skinPackPaths: paths }) });
    expect(fixProjectTexts(record).skinPack).toBe(skinPack);
    const withoutFiles = project({ skinPack, packAnalysis: analysis({ isSkinPack: true }) });
    expect(fixProjectTexts(withoutFiles).skinPack!.texts[0].packDescription).toBe("Default Castle Skin Pack Description");
  });

  it("changes nothing without an analysis", () => {
    const record = project({ worldPack: newWorldPack() });
    expect(fixProjectTexts(record)).toBe(record);
  });
});

describe("log of text actions", () => {
  it("logs the name change through addDebug", () => {
    store.setState({ project: worldWithPacks() });
    state().updateTextName("WORLD", "Sky");
    expect(state().outputLogs.at(-1)!.message).toBe('[DEBUG] |UPDATING TEXT NAME| "WORLD" "Sky"');
  });
});
