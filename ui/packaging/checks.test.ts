import { describe, expect, it } from "vitest";
import { art, named, text } from "@/tests/store/fixtures";
import { newAddonPack, newSkinPack, newTexturePack, newWorldPack } from "@/store";
import type { PackPart, Skin, SkinPack, WorldPack } from "@/store";
import { checkAddonPack, checkArtFiles, checkMapFilesAndForms, checkSkinFilesAndForms, checkTextureFilesAndForms } from "./checks";

const five = () => [1, 2, 3, 4, 5].map((i) => art(`a${i}.jpg`));
const KEY = art("key.jpg");

describe("checkArtFiles", () => {
  const full = (packType: string) => checkArtFiles(packType, KEY, KEY, five(), five(), KEY, KEY);

  it.each([
    ["none", ["none", KEY, KEY, five(), five(), KEY, KEY], "Pack type is NONE"],
    ["no key art", ["world", null, KEY, five(), five(), KEY, KEY], "pack.errors.keyArtFileNotFound"],
    ["no partner art", ["world", KEY, null, five(), five(), KEY, KEY], "pack.errors.partnerArtFileNotFound"],
    ["4 marketing arts", ["world", KEY, KEY, five().slice(1), five(), KEY, KEY], "pack.errors.marketingArtsNotEnough"],
    ["absent marketing arts", ["texture", KEY, KEY, undefined, five(), KEY, KEY], "pack.errors.marketingArtsNotEnough"],
    ["4 store arts", ["mashup", KEY, KEY, five(), five().slice(1), KEY, KEY], "pack.errors.storeArtsNotEnough"],
    ["no panorama", ["add_on", KEY, KEY, five(), five(), null, KEY], "pack.errors.panoramaNotFound"],
    ["no pack icon", ["dynamic_world", KEY, KEY, five(), five(), KEY, null], "pack.errors.packIconNotFound"],
    ["no pack icon on texture_skin", ["texture_skin", KEY, KEY, five(), five(), KEY, null], "pack.errors.packIconNotFound"],
  ] as const)("%s fails with its message", (_, args, message) => {
    const result = checkArtFiles(...(args as unknown as Parameters<typeof checkArtFiles>));
    expect(result).toEqual({ success: false, message });
  });

  it.each([
    ["a skin pack needs only key and partner art", ["skin", KEY, KEY, [], undefined, null, null]],
    ["a texture pack needs no panorama", ["texture", KEY, KEY, five(), five(), null, KEY]],
    ["a world needs no pack icon", ["world", KEY, KEY, five(), five(), KEY, null]],
    ["a world_skin needs no pack icon", ["world_skin", KEY, KEY, five(), five(), KEY, null]],
  ] as const)("%s", (_, args) => {
    expect(checkArtFiles(...(args as unknown as Parameters<typeof checkArtFiles>)).success).toBe(true);
  });

  it("passes every pack type with complete art", () => {
    for (const type of ["world", "dynamic_world", "skin", "texture", "add_on", "mashup", "world_texture"]) {
      expect(full(type)).toEqual({ success: true });
    }
  });
});

function completeWorld(): WorldPack {
  const pack = newWorldPack();
  pack.world!.texts = [text("en_US.lang", "Moon", "A moon base")];
  pack.world!.manifest.header.base_game_version = [1, 21, 0];
  return pack;
}

function packPart(name = "Pack", description = "About"): PackPart {
  const part = newAddonPack().behaviorPack!;
  part.texts = [text("en_US.lang", name, description)];
  part.manifest.header.version = [1, 0, 0];
  part.manifest.header.min_engine_version = [1, 20, 0];
  return part;
}

describe("checkMapFilesAndForms", () => {
  it.each<[string, (pack: WorldPack) => WorldPack | null, string, string?]>([
    ["no pack", () => null, "pack.errors.mapPackUndefined"],
    ["no world", () => ({}), "pack.errors.mapPackUndefined"],
    ["no texts", (p) => ((p.world!.texts = undefined as never), p), "pack.errors.needsATextFile", "bw.worldPack"],
    ["empty texts", (p) => ((p.world!.texts = []), p), "pack.errors.mapPackNeedsName", "bw.worldPack"],
    ["empty name", (p) => ((p.world!.texts[0].packName = ""), p), "pack.errors.mapPackNeedsName", "bw.worldPack"],
    ["empty description", (p) => ((p.world!.texts[0].packDescription = ""), p), "pack.errors.mapPackNeedsDescription", "bw.worldPack"],
    ["archive import without its file", (p) => ((p.world!.importType = "FILE"), p), "pack.errors.mapPackNeedsFile", "bw.worldPack"],
    ["empty header version", (p) => ((p.world!.manifest.header.version = []), p), "pack.errors.mapPackNeedsVersion", "bw.worldPack"],
    ["version with a fraction", (p) => ((p.world!.manifest.header.version = [1, 0.5, 0]), p), "pack.errors.mapPackNeedsVersion", "bw.worldPack"],
    ["version text with letters", (p) => ((p.world!.manifest.header.version = "1.0-beta"), p), "pack.errors.mapPackNeedsVersion", "bw.worldPack"],
    ["one-number version", (p) => ((p.world!.manifest.header.version = [2]), p), "pack.errors.mapPackNeedsVersion", "bw.worldPack"],
    ["emptied version field", (p) => ((p.world!.manifest.header.version = ""), p), "pack.errors.mapPackNeedsVersion", "bw.worldPack"],
    ["empty base game version", (p) => ((p.world!.manifest.header.base_game_version = []), p), "pack.errors.mapPackNeedsMinEngineVersion", "bw.worldPack"],
    ["emptied base game version field", (p) => ((p.world!.manifest.header.base_game_version = ""), p), "pack.errors.mapPackNeedsMinEngineVersion", "bw.worldPack"],
    [
      "resource pack with an invalid engine version",
      (p) => ((p.resourcePack = packPart()), (p.resourcePack.manifest.header.min_engine_version = "1.x"), p),
      "pack.errors.mapPackNeedsMinEngineVersion",
      "bw.rp",
    ],
    ["resource pack without name", (p) => ((p.resourcePack = packPart("")), p), "pack.errors.mapPackNeedsName", "bw.rp"],
    ["behaviour pack without description", (p) => ((p.behaviorPack = packPart("BP", "")), p), "pack.errors.mapPackNeedsDescription", "bw.bp"],
    ["behaviour pack without version", (p) => ((p.behaviorPack = packPart()), (p.behaviorPack.manifest.header.version = []), p), "pack.errors.mapPackNeedsVersion", "bw.bp"],
  ])("%s", (_, change, message, type) => {
    const expected = type ? { success: false, message, type } : { success: false, message };
    expect(checkMapFilesAndForms(change(completeWorld()))).toEqual(expected);
  });

  it("reads the default language's text, not the first", () => {
    const pack = completeWorld();
    pack.world!.texts = [text("fr_FR.lang", "", ""), text("en_US.lang", "Moon", "Base")];
    expect(checkMapFilesAndForms(pack).success).toBe(true);
  });

  it("passes a name made of spaces, an archive import with its file and a dotted version text", () => {
    const pack = completeWorld();
    pack.world!.texts[0].packName = "   ";
    pack.world!.importType = "FILE";
    pack.world!.file = new Blob(["zip"]);
    pack.world!.manifest.header.version = "1.2.0" as never;
    pack.resourcePack = packPart();
    expect(checkMapFilesAndForms(pack)).toEqual({ success: true });
  });
});

describe("checkAddonPack", () => {
  it.each<[string, () => ReturnType<typeof newAddonPack> | null, string, string?]>([
    ["no add-on", () => null, "pack.errors.addonPackUndefined"],
    ["resource pack without name", () => ({ resourcePack: packPart(""), behaviorPack: packPart() }), "pack.errors.mapPackNeedsName", "bw.rp"],
    ["behaviour pack without description", () => ({ resourcePack: packPart(), behaviorPack: packPart("BP", "") }), "pack.errors.mapPackNeedsDescription", "bw.bp"],
    ["resource pack with empty texts", () => ({ resourcePack: { ...packPart(), texts: [] } }), "pack.errors.mapPackNeedsName", "bw.rp"],
    [
      "the template's empty version",
      () => ({ behaviorPack: { ...newAddonPack().behaviorPack!, texts: [text("en_US.lang", "a", "b")] } }),
      "pack.errors.mapPackNeedsVersion",
      "bw.bp",
    ],
  ])("%s", (_, make, message, type) => {
    const expected = type ? { success: false, message, type } : { success: false, message };
    expect(checkAddonPack(make())).toEqual(expected);
  });

  it("uses the first text even when English comes later", () => {
    const resourcePack = packPart();
    resourcePack.texts = [text("de_DE.lang", "", ""), text("en_US.lang", "RP", "about")];
    expect(checkAddonPack({ resourcePack }).message).toBe("pack.errors.mapPackNeedsName");
  });

  it("passes an add-on with only a behaviour pack", () => {
    expect(checkAddonPack({ behaviorPack: packPart() })).toEqual({ success: true });
  });
});

const skin = (name: string, price: Skin["price"] = "paid"): Skin => ({
  name,
  file_name: `${name}.png`,
  file_path: "",
  url_blob_path: "",
  price,
  model: "default",
});

function skinPack(count: number): SkinPack {
  const pack = newSkinPack();
  pack.texts = [text("en_US.lang", "Heroes")];
  pack.skinList = Array.from({ length: count }, (_, i) => skin(`Hero ${i}`));
  return pack;
}

describe("checkSkinFilesAndForms", () => {
  it.each<[string, SkinPack | null, string, string]>([
    ["no skin pack", null, "skin", "pack.errors.skinPackUndefined"],
    ["5 skins in a skin project", skinPack(5), "skin", "pack.errors.skinPackNeedsMoreSkins"],
    ["no name", { ...skinPack(6), texts: [text("en_US.lang", "")] }, "skin", "pack.errors.skinPackNeedsName"],
    ["no texts", { ...skinPack(6), texts: [] }, "skin", "pack.errors.skinPackNeedsName"],
    ["empty version", { ...skinPack(6), manifest: { ...newSkinPack().manifest, header: { version: [] } } }, "skin", "pack.errors.skinPackNeedsVersion"],
    ["one-number version", { ...skinPack(6), manifest: { ...newSkinPack().manifest, header: { version: [2] } } }, "skin", "pack.errors.skinPackNeedsVersion"],
    ["71 skins", skinPack(71), "skin", "pack.errors.skinPackTooManySkins"],
    ["a skin without name", { ...skinPack(6), skinList: [...skinPack(5).skinList, skin("")] }, "skin", "pack.errors.skinPackSkinNeedsName"],
    ["three free skins", { ...skinPack(3), skinList: [skin("a", "free"), skin("b", "free"), skin("c", "free")] }, "mashup", "pack.errors.exceededMaxFreeSkins"],
  ])("%s", (_, pack, packType, message) => {
    expect(checkSkinFilesAndForms(pack, packType)).toEqual({ success: false, message });
  });

  it.each(["texture_skin", "mashup"])("accepts 5 skins in a %s project", (packType) => {
    expect(checkSkinFilesAndForms(skinPack(5), packType)).toEqual({ success: true });
  });

  it("accepts two free skins and 70 skins", () => {
    const pack = skinPack(70);
    pack.skinList[0].price = "free";
    pack.skinList[1].price = "free";
    expect(checkSkinFilesAndForms(pack, "skin").success).toBe(true);
  });
});

describe("checkTextureFilesAndForms", () => {
  const texture = () => {
    const pack = named("T").texturePack;
    pack.manifest.header.version = [1, 0, 0];
    return pack;
  };

  it.each<[string, PackPart | null, string]>([
    ["no texture pack", null, "pack.errors.resourcePackUndefined"],
    ["no name", { ...texture(), texts: [text("en_US.lang", "")] }, "pack.errors.resourcePackNeedsName"],
    ["the template's empty version", { ...newTexturePack(), texts: [text("en_US.lang", "T")] }, "pack.errors.resourcePackNeedsVersion"],
    ["no modules", { ...texture(), manifest: { ...texture().manifest, modules: [] } }, "pack.errors.resourcePackNeedsModules"],
    ["a module without type", { ...texture(), manifest: { ...texture().manifest, modules: [{ type: "", uuid: "", version: [1] }] } }, "pack.errors.resourcePackModuleNeedsType"],
  ])("%s", (_, pack, message) => {
    expect(checkTextureFilesAndForms(pack)).toEqual({ success: false, message });
  });

  it("passes a named texture pack with a version and typed modules", () => {
    expect(checkTextureFilesAndForms(texture())).toEqual({ success: true });
  });
});
