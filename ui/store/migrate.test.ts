import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "@/host/fake-bridge";
import type { createAppStore } from "@/app-store/app-store";
import { DYNAMIC_WORLD_TEXTURE_INCOMPATIBLE, WORLD_TEXTURE_INCOMPATIBLE, intoWorldTemplate, takeImportedParts } from "./migrate";
import { getPackTypeFromAnalysis } from "./model/pack-type";
import { art, named, noArts, project, text } from "@/tests/store/fixtures";
import type { ImportKind, PackAnalysis, PackType, Project } from "./model/types";
import { useStepsStore } from "./steps-store";
import { resetSteps, storeWithSession } from "@/tests/store/test-support";

let bridge: FakeBridge;
let store: ReturnType<typeof createAppStore>;

beforeEach(async () => {
  resetSteps();
  ({ bridge, store } = await storeWithSession());
});
afterEach(() => bridge.uninstall());

// S skin, W world, T texture, D dynamic world, A add-on.
const PARTS_OF_TYPE: Record<string, string> = {
  skin: "S",
  world: "W",
  dynamic_world: "D",
  texture: "T",
  add_on: "A",
  world_skin: "SW",
  dynamic_world_skin: "SD",
  texture_skin: "ST",
  world_texture: "WT",
  dynamic_world_texture: "DT",
  mashup: "SWT",
};

function analysisOf(letters: string, extra: Partial<PackAnalysis> = {}): PackAnalysis {
  return {
    isSkinPack: letters.includes("S"),
    isWorldPack: letters.includes("W"),
    isDynamicWorldPack: letters.includes("D"),
    isTexturePack: letters.includes("T"),
    isAddonPack: letters.includes("A"),
    hasBehaviorPack: letters.includes("A"),
    hasResourcePack: letters.includes("A"),
    defaultPackName: "Imported",
    skinPackPaths: { skinFiles: [], textFiles: ["texts/en_US.lang"], manifest: "", text_json: "texts/languages.json", skins_json: "" },
    ...extra,
  } as PackAnalysis;
}

/** A project of a type whose parts carry the given owner in their names. */
function recordOf(packType: PackType, owner: string, withAnalysis = false): Project {
  const letters = PARTS_OF_TYPE[packType] ?? "";
  const parts = named(owner);
  return project({
    uuid: owner === "open" ? "3f2c6d2e-8a41-4c55-9d0e-7b1a2c3d4e5f" : "9a1b2c3d-4e5f-4a6b-8c7d-0e1f2a3b4c5d",
    packType,
    skinPack: letters.includes("S") ? parts.skinPack : null,
    worldPack: letters.includes("W") ? parts.worldPack : null,
    dynamicWorldPack: letters.includes("D") ? parts.dynamicWorldPack : null,
    texturePack: letters.includes("T") ? parts.texturePack : null,
    addonPack: letters.includes("A") ? parts.addonPack : null,
    packAnalysis: withAnalysis ? analysisOf(letters) : null,
    paths: { basePath: `/base/${owner}`, outPath: `/base/${owner}/out`, fileOrFolderPath: `/src/${owner}` },
  });
}

const owners = (result: Project) => ({
  skinPack: result.skinPack?.texts[0].packName.split(" ")[0] ?? null,
  worldPack: result.worldPack?.world?.texts[0].packName.split(" ")[0] ?? null,
  dynamicWorldPack: result.dynamicWorldPack?.world?.texts[0].packName.split(" ")[0] ?? null,
  texturePack: result.texturePack?.texts[0].packName.split(" ")[0] ?? null,
});

// Imported types that no analysis gives are reached through the part rules directly.
async function migrate(openType: PackType, importedType: PackType, kind: ImportKind = "NORMAL") {
  const open = recordOf(openType, "open");
  const imported = recordOf(importedType, "imp", true);
  if (getPackTypeFromAnalysis(imported.packAnalysis) === importedType) {
    store.setState({ project: open });
    return store.getState().migrateProjects(imported, kind);
  }
  return { ...takeImportedParts(open, imported, importedType, kind), creationType: "migration", paths: imported.paths } as Project;
}

describe("migrateProjects by imported type and open type", () => {
  // [imported, open, result type, parts taken from the import]
  const TABLE: Array<[PackType, PackType, PackType, string]> = [
    ["mashup", "world", "mashup", "SWT"],
    ["mashup", "skin", "mashup", "SWT"],
    ["texture_skin", "texture", "texture_skin", "ST"],
    ["texture_skin", "skin", "texture_skin", "ST"],
    ["texture_skin", "texture_skin", "texture_skin", "ST"],
    ["texture_skin", "mashup", "mashup", "ST"],
    ["texture_skin", "world", "mashup", "ST"],
    ["texture_skin", "world_skin", "mashup", "ST"],
    ["world_skin", "world", "world_skin", "SW"],
    ["world_skin", "skin", "world_skin", "SW"],
    ["world_skin", "world_skin", "world_skin", "SW"],
    ["world_skin", "texture", "mashup", "SW"],
    ["world_skin", "texture_skin", "mashup", "SW"],
    ["world_skin", "mashup", "mashup", "SW"],
    ["world", "mashup", "mashup", "W"],
    ["world", "world", "world", "W"],
    ["world", "skin", "world_skin", "W"],
    ["world", "world_skin", "world_skin", "W"],
    ["world", "texture", "world_texture", "W"],
    ["world", "texture_skin", "mashup", "W"],
    ["dynamic_world_skin", "dynamic_world", "dynamic_world_skin", "SD"],
    ["dynamic_world_skin", "skin", "dynamic_world_skin", "SD"],
    ["dynamic_world_skin", "dynamic_world_skin", "dynamic_world_skin", "SD"],
    ["dynamic_world_skin", "texture", "mashup", "SD"],
    ["dynamic_world_skin", "texture_skin", "mashup", "SD"],
    ["dynamic_world_skin", "mashup", "mashup", "SD"],
    ["dynamic_world", "mashup", "mashup", "D"],
    ["dynamic_world", "dynamic_world", "dynamic_world", "D"],
    ["dynamic_world", "skin", "dynamic_world_skin", "D"],
    ["dynamic_world", "dynamic_world_skin", "dynamic_world_skin", "D"],
    ["dynamic_world", "texture_skin", "mashup", "D"],
    ["dynamic_world", "texture", "dynamic_world_texture", "D"],
    ["skin", "mashup", "mashup", "S"],
    ["skin", "skin", "skin", "S"],
    ["skin", "world", "world_skin", "S"],
    ["skin", "world_skin", "world_skin", "S"],
    ["skin", "dynamic_world", "dynamic_world_skin", "S"],
    ["skin", "dynamic_world_skin", "dynamic_world_skin", "S"],
    ["skin", "texture", "texture_skin", "S"],
    ["skin", "texture_skin", "texture_skin", "S"],
    ["world_texture", "mashup", "mashup", "WT"],
    ["world_texture", "world", "world_texture", "WT"],
    ["world_texture", "world_texture", "world_texture", "WT"],
    ["world_texture", "texture", "world_texture", "WT"],
    // The open skin pack stays part of the type.
    ["world_texture", "skin", "mashup", "WT"],
    ["world_texture", "texture_skin", "mashup", "WT"],
    ["world_texture", "world_skin", "mashup", "WT"],
    ["dynamic_world_texture", "skin", "mashup", "DT"],
    ["dynamic_world_texture", "texture_skin", "mashup", "DT"],
    ["dynamic_world_texture", "dynamic_world", "dynamic_world_texture", "DT"],
    ["dynamic_world_texture", "dynamic_world_texture", "dynamic_world_texture", "DT"],
    ["dynamic_world_texture", "texture", "dynamic_world_texture", "DT"],
    ["dynamic_world_texture", "mashup", "mashup", "DT"],
    ["dynamic_world_texture", "dynamic_world_skin", "mashup", "DT"],
    ["dynamic_world_texture", "add_on", "dynamic_world_texture", "DT"],
    ["texture", "world", "world_texture", "T"],
    ["texture", "world_texture", "world_texture", "T"],
    ["texture", "dynamic_world", "dynamic_world_texture", "T"],
    ["texture", "dynamic_world_texture", "dynamic_world_texture", "T"],
    ["texture", "skin", "texture_skin", "T"],
    ["texture", "texture_skin", "texture_skin", "T"],
    ["texture", "mashup", "mashup", "T"],
    ["texture", "world_skin", "mashup", "T"],
    ["texture", "dynamic_world_skin", "mashup", "T"],
    ["texture", "texture", "texture", "T"],
    ["texture", "add_on", "add_on", "T"],
    ["add_on", "skin", "skin", ""],
  ];

  it.each(TABLE)("imported %s into open %s gives %s", async (importedType, openType, expected, taken) => {
    const result = await migrate(openType, importedType);
    expect(result.packType).toBe(expected);
    expect(result.creationType).toBe("migration");
    const openLetters = PARTS_OF_TYPE[openType];
    const expectOwner = (letter: string) => (taken.includes(letter) ? "imp" : openLetters.includes(letter) ? "open" : null);
    const got = owners(result);
    expect(got.skinPack).toBe(expectOwner("S"));
    expect(got.texturePack).toBe(expectOwner("T"));
    expect(got.worldPack).toBe(expectOwner("W"));
    expect(got.dynamicWorldPack).toBe(expectOwner("D"));
    expect(result.paths).toEqual({ basePath: "/base/imp", outPath: "/base/imp/out", fileOrFolderPath: "/src/imp" });
    expect(result.uuid).toBe("3f2c6d2e-8a41-4c55-9d0e-7b1a2c3d4e5f");
  });

  it.each<[PackType, PackType, string]>([
    ["world_texture", "dynamic_world", WORLD_TEXTURE_INCOMPATIBLE],
    ["world_texture", "dynamic_world_texture", WORLD_TEXTURE_INCOMPATIBLE],
    ["world_texture", "dynamic_world_skin", WORLD_TEXTURE_INCOMPATIBLE],
    ["dynamic_world_texture", "world", DYNAMIC_WORLD_TEXTURE_INCOMPATIBLE],
    ["dynamic_world_texture", "world_skin", DYNAMIC_WORLD_TEXTURE_INCOMPATIBLE],
    ["dynamic_world_texture", "world_texture", DYNAMIC_WORLD_TEXTURE_INCOMPATIBLE],
  ])("imported %s into open %s fails", async (importedType, openType, message) => {
    await expect(migrate(openType, importedType)).rejects.toThrow(message);
  });

  it("completes an imported world from the open world's packs", async () => {
    const open = recordOf("world", "open");
    open.worldPack = { ...open.worldPack, behaviorPack: named("openbp").texturePack, resourcePack: named("openrp").texturePack };
    store.setState({ project: open });
    const result = await store.getState().migrateProjects(recordOf("world", "imp", true), "NORMAL");
    expect(result.worldPack!.world!.texts[0].packName).toBe("imp world");
    expect(result.worldPack!.behaviorPack!.texts[0].packName).toBe("openbp texture");
    expect(result.worldPack!.resourcePack!.texts[0].packName).toBe("openrp texture");
  });

  it.each<[ImportKind, PackType, (result: Project) => unknown]>([
    ["WORLD", "world", (r) => r.worldPack!.resourcePack],
    ["DYNAMIC_WORLD", "dynamic_world", (r) => r.dynamicWorldPack!.resourcePack],
    ["ADDON", "add_on", (r) => r.addonPack!.resourcePack],
    ["TEXTURE", "texture", (r) => r.texturePack],
  ])("an imported texture pack for %s goes into the open %s part, type unchanged", async (kind, openType, pick) => {
    const open = recordOf(openType, "open");
    store.setState({ project: open });
    const imported = recordOf("texture", "imp", true);
    const rp = named("imported").texturePack;
    imported.worldPack = { resourcePack: rp };
    imported.dynamicWorldPack = { resourcePack: rp };
    imported.addonPack = { resourcePack: rp };
    imported.texturePack = named("imported").texturePack;
    const result = await store.getState().migrateProjects(imported, kind);
    expect(result.packType).toBe(openType);
    const part = pick(result) as { texts: { packName: string }[] };
    expect(part.texts[0].packName).toBe("imported texture");
  });

  it("replaces an open add-on's packs with the imported ones the analysis marks", async () => {
    store.setState({ project: recordOf("add_on", "open") });
    const imported = recordOf("add_on", "imp", true);
    imported.packAnalysis = { ...imported.packAnalysis!, hasResourcePack: false };
    const result = await store.getState().migrateProjects(imported, "ADDON");
    expect(result.packType).toBe("add_on");
    expect(result.addonPack!.behaviorPack!.texts[0].packName).toBe("imp bp");
    expect(result.addonPack!.resourcePack!.texts[0].packName).toBe("open rp");
  });

  it("moves an imported add-on's packs into an open world's template", async () => {
    store.setState({ project: recordOf("world", "open") });
    const imported = recordOf("add_on", "imp", true);
    imported.addonPack!.behaviorPack!.filePath = "Content/behavior_packs/BP";
    imported.addonPack!.resourcePack!.filePath = "Content/world_template/resource_packs/RP";
    const result = await store.getState().migrateProjects(imported, "NORMAL");
    expect(result.packType).toBe("world");
    expect(result.addonPack).toBeNull();
    expect(result.worldPack!.behaviorPack!.filePath).toBe("Content/world_template/behavior_packs/BP");
    expect(result.worldPack!.resourcePack!.filePath).toBe("Content/resource_packs/RP");
    expect(result.worldPack!.world!.texts[0].packName).toBe("open world");
  });

  it("keeps the open project's parts and type for an import without an analysis", async () => {
    const open = recordOf("skin", "open");
    store.setState({ project: open });
    const result = await store.getState().migrateProjects(recordOf("world", "imp", false), "NORMAL");
    expect(result.packType).toBe("skin");
    expect(result.creationType).toBe("import");
    expect(result.worldPack).toBeNull();
    expect(result.paths.fileOrFolderPath).toBe("/src/imp");
  });

  it("takes the imported record whole when no project is open, dropping an add-on beside a world", async () => {
    store.setState({ project: null });
    const imported = recordOf("world", "imp", true);
    imported.addonPack = named("x").addonPack;
    const result = await store.getState().migrateProjects(imported, "NORMAL");
    expect(result.packType).toBe("world");
    expect(result.creationType).toBe("import");
    expect(result.addonPack).toBeNull();
    expect(result.uuid).toBe(imported.uuid);
  });

  it("sets the current step to the page's step among the result's steps", async () => {
    useStepsStore.setState({ currentStep: 4 });
    await migrate("world", "skin");
    expect(useStepsStore.getState().currentStep).toBe(0);
  });
});

describe("mergeArts", () => {
  it("appends imported marketing arts and replaces single slots after deleting the open ones", async () => {
    const deleted: string[] = [];
    store.setState({ deleteArt: vi.fn(async (kind: string) => void deleted.push(kind)) });
    const openArts = { ...noArts(), keyArt: art("old_key.jpg"), panorama: art("old_pano.jpg"), marketingArts: Array.from({ length: 7 }, (_, i) => art(`m${i}.jpg`)) };
    const open = project({ packType: "world", worldPack: named("o").worldPack, arts: openArts });
    store.setState({ project: open });
    const imported = {
      ...noArts(),
      keyArt: art("new_key.jpg"),
      resourcePackIcon: art("Content/resource_packs/RP/pack_icon.png"),
      behaviorPackIcon: art("Content/world_template/behavior_packs/BP/pack_icon.png"),
      marketingArts: Array.from({ length: 5 }, (_, i) => art(`n${i}.jpg`)),
    };
    const merged = await store.getState().mergeArts(imported, open);
    expect(merged.marketingArts).toHaveLength(12);
    expect(merged.keyArt!.path).toBe("new_key.jpg");
    expect(merged.panorama!.path).toBe("old_pano.jpg");
    expect(merged.resourcePackIcon!.path).toBe("Content/world_template/resource_packs/RP/pack_icon.png");
    expect(merged.behaviorPackIcon!.path).toBe("Content/world_template/behavior_packs/BP/pack_icon.png");
    expect(deleted).toEqual(["keyArt", "resourcePackIcon", "behaviorPackIcon"]);
  });

  it("goes on after a failed deletion, with a warning", async () => {
    store.setState({
      deleteArt: vi.fn(async () => {
        throw new Error("locked");
      }),
    });
    const open = project({ packType: "skin", arts: { ...noArts(), packIcon: art("old.png") } });
    store.setState({ project: open });
    const merged = await store.getState().mergeArts({ ...noArts(), packIcon: art("new.png") }, open);
    expect(merged.packIcon!.path).toBe("new.png");
    expect(store.getState().outputLogs.some((log) => log.message.startsWith("[WARN] [merge] [mergeArts] → Failed to delete packIcon | "))).toBe(true);
  });

  it("keeps the open texture icon when the import has none", async () => {
    const open = project({ packType: "texture", arts: { ...noArts(), textureIcon: art("t.png") } });
    store.setState({ project: open });
    expect((await store.getState().mergeArts(noArts(), open)).textureIcon!.path).toBe("t.png");
  });

  it("gives a copy of the imported arts when no project is open", async () => {
    store.setState({ project: null });
    const imported = { ...noArts(), keyArt: art("k.jpg") };
    const merged = await store.getState().mergeArts(imported, project());
    expect(merged).toEqual(imported);
    expect(merged).not.toBe(imported);
  });
});

describe("intoWorldTemplate", () => {
  it.each([
    ["Content/behavior_packs/BP", "Content/world_template/behavior_packs/BP"],
    ["Content/world_template/behavior_packs/BP", "Content/behavior_packs/BP"],
    ["", ""],
  ])("%j → %j", (path, expected) => expect(intoWorldTemplate(path)).toBe(expected));
});

describe("texts of an imported project", () => {
  it("puts English first and fills empty names from the pack's default name", async () => {
    store.setState({ project: null });
    const imported = recordOf("world", "imp", true);
    imported.worldPack!.world!.texts = [text("fr_FR.lang"), text("en_US.lang")];
    const result = await store.getState().migrateProjects(imported, "NORMAL");
    expect(result.worldPack!.world!.texts.map((t) => [t.packTextLanguage, t.packName])).toEqual([
      ["en_US.lang", "Imported"],
      ["fr_FR.lang", "Imported"],
    ]);
    expect(result.worldPack!.world!.defaultLangIndex).toBe(0);
  });
});
