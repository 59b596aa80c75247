import { beforeAll, describe, expect, it } from "vitest";
import { useAppStore } from "@/app-store";
import { newAddonPack, newSkinPack, newWorldPack, type PackAnalysis, type PackPart, type Project } from "@/store";
import { named, project, text } from "@/tests/store/fixtures";
import { analysisRows, packRows } from "./project-rows";

let t: (key: string) => string;
beforeAll(async () => {
  await useAppStore.getState().changeLanguage("en", false);
  t = useAppStore.getState().t;
});

const shown = (record: Project) => packRows(record, t).map((row) => `${row.label}: ${row.value}`);

function part(name: string, uuid: string, version: number[]): PackPart {
  const made = newAddonPack().behaviorPack!;
  made.texts = [text("de_DE.lang", "nicht"), text("en_US.lang", name, `${name} text`)];
  made.defaultLangIndex = 1;
  made.manifest.header.uuid = uuid;
  made.manifest.header.version = version;
  return made;
}

describe("pack rows", () => {
  it("list a skin pack with its skins, resolution and version", () => {
    const skinPack = newSkinPack();
    skinPack.texts = [text("en_US.lang", "Knights")];
    skinPack.skinList = [{ name: "A", file_name: "a.png", file_path: "", url_blob_path: "", price: "free", model: "default" }];
    skinPack.skinResolution = "64x64";
    expect(shown(project({ packType: "skin", skinPack }))).toEqual([
      "Pack Type: Skin Pack",
      "Pack Name: Knights",
      "Pack Description: Not Available",
      "Number of Skins: 1",
      "Skin Resolution: 64x64",
      "Manifest Version: 1.0.0",
    ]);
  });

  it("list a world alone in four rows, and with both packs in twelve", () => {
    const alone = named("Castle").worldPack;
    expect(shown(project({ packType: "world", worldPack: alone }))).toEqual([
      "Pack Type: World",
      "Pack Name: Castle world",
      "Pack Description: Not Available",
      "Manifest Version: 1.0.0",
    ]);
    const full = { ...newWorldPack(), behaviorPack: part("Castle BP", "b-uuid", [2, 1, 0]), resourcePack: part("Castle RP", "", []) };
    const rows = shown(project({ packType: "world", worldPack: full }));
    expect(rows).toHaveLength(12);
    expect(rows.filter((row) => row.startsWith("Manifest Version"))).toHaveLength(3);
    expect(rows.slice(4)).toEqual([
      "Behavior Pack Name: Castle BP",
      "Behavior Pack Description: Castle BP text",
      "Manifest Version: 2.1.0",
      "Behavior Pack Id: b-uuid",
      "Resource Pack Name: Castle RP",
      "Resource Pack Description: Castle RP text",
      "Manifest Version: Not Available",
      "Resource Pack Id: Not Available",
    ]);
  });

  it("list a dynamic world, a texture pack and an add-on by their own parts", () => {
    const parts = named("Isle");
    expect(shown(project({ packType: "dynamic_world", dynamicWorldPack: parts.dynamicWorldPack }))[1]).toBe("Pack Name: Isle dynamic");
    expect(shown(project({ packType: "texture", texturePack: parts.texturePack })).slice(0, 2)).toEqual(["Pack Type: Texture Pack", "Pack Name: Isle texture"]);
    const addon = shown(project({ packType: "add_on", addonPack: { behaviorPack: part("Mobs", "m", [1, 0, 0]) } }));
    expect(addon).toEqual(["Pack Type: Add-on", "Behavior Pack Name: Mobs", "Behavior Pack Description: Mobs text", "Manifest Version: 1.0.0", "Behavior Pack Id: m"]);
  });

  it.each([
    ["mashup", project({ packType: "mashup", ...named("M") })],
    ["world_skin", project({ packType: "world_skin", ...named("W") })],
    ["none", project({ packType: "none" })],
    ["a world without its world", project({ packType: "world", worldPack: {} })],
    ["a skin type without its skin pack", project({ packType: "skin" })],
  ])("list nothing for %s", (_name, record) => {
    expect(packRows(record, t)).toEqual([]);
  });
});

describe("analysis rows", () => {
  it("are ten, in order, with yes and no", () => {
    const analysis = {
      defaultPackName: "Castle",
      isSkinPack: false,
      isWorldPack: true,
      isDynamicWorldPack: false,
      isAddonPack: false,
      hasBehaviorPack: true,
      hasResourcePack: false,
      isTexturePack: false,
      isResourcePack: false,
      fileOrFolderPath: "/home/me/Castle",
    } as PackAnalysis;
    expect(analysisRows(analysis, t).map((row) => `${row.label}: ${row.value}`)).toEqual([
      "Default Pack Name: Castle",
      "Is Skin Pack: No",
      "Is World Pack: Yes",
      "Is Dynamic World Pack: No",
      "Is Add-on Pack: No",
      "Has Behavior Pack: Yes",
      "Has Resource Pack: No",
      "Is Texture Pack: No",
      "Is Resource Pack: No",
      "File or Folder Path: /home/me/Castle",
    ]);
    expect(analysisRows(null, t)).toEqual([]);
  });
});
