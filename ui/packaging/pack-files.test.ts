import { describe, expect, it, vi } from "vitest";
import { newAddonPack, newSkinPack, newTexturePack, newWorldPack, type Skin } from "@/store";
import { project, text } from "@/tests/store/fixtures";
import { assignPackUuids, skinPackLanguageText, skinPackManifest, skinsJson } from "./skin-pack-files";
import { skinFileNames } from "./skin-naming";
import { shippedPackUuids, texturePackManifest } from "./texture-pack-files";
import { UuidPool } from "./uuids";

const U = (n: number) => `00000000-0000-1000-8000-${String(n).padStart(12, "0")}`;
const skin = (name: string, model: Skin["model"], price: Skin["price"] = "paid"): Skin => ({
  name,
  model,
  price,
  file_name: "",
  file_path: "",
  url_blob_path: "",
});

describe("skin pack files", () => {
  const skins = [skin("Cool Guy!", "default", "free"), skin("Zoe", "slim"), skin("Cool Guy", "default")];
  const names = skinFileNames(skins);

  it("lists every skin in skins.json with its own texture and key", () => {
    expect(skinsJson("Heroes", skins, names)).toEqual({
      skins: [
        { localization_name: "Cool_Guy", geometry: "geometry.humanoid.custom", texture: "custom_Cool_Guy.png", type: "free" },
        { localization_name: "Zoe", geometry: "geometry.humanoid.customSlim", texture: "customSlim_Zoe.png", type: "paid" },
        { localization_name: "Cool_Guy_2", geometry: "geometry.humanoid.custom", texture: "custom_Cool_Guy_2.png", type: "paid" },
      ],
      serialize_name: "Heroes",
      localization_name: "Heroes",
    });
  });

  it("derives each language line from its skin, taking the text's translation of it", () => {
    const french = {
      ...text("fr_FR.lang", "Héros"),
      translations: [
        { key: "skin.Heroes.Zoe", value: "Zoé" },
        { key: "x", value: "y" },
      ],
    };
    expect(skinPackLanguageText("Heroes", french, [french], skins, names)).toBe(
      "skinpack.Heroes=Héros\nskin.Heroes.Cool_Guy=Cool Guy!\nskin.Heroes.Zoe=Zoé\nskin.Heroes.Cool_Guy_2=Cool Guy\n",
    );
  });

  it("keeps every language's names of an imported pack, whose lines carry the keys of its own skins.json", () => {
    const imported = [skin("Test Skin 1 (Steve Model)", "default"), skin("Test Skin 2 (Alex Model)", "slim")];
    const line = (key: string, value: string) => ({ key: `skin.sample_skin_pack.${key}`, value });
    const english = { ...text("en_US.lang", "Sample"), translations: [line("TestSkin1", "Test Skin 1 (Steve Model)"), line("TestSkin2", "Test Skin 2 (Alex Model)")] };
    const spanish = { ...text("es_ES.lang", "Ejemplo"), translations: [line("TestSkin2", "Skin de Prueba 2 (Modelo Alex)"), line("TestSkin1", "Skin de Prueba 1 (Modelo Steve)")] };
    expect(skinPackLanguageText("Sample", spanish, [english, spanish], imported, skinFileNames(imported))).toBe(
      "skinpack.Sample=Ejemplo\nskin.Sample.Test_Skin_1_Steve_Model=Skin de Prueba 1 (Modelo Steve)\nskin.Sample.Test_Skin_2_Alex_Model=Skin de Prueba 2 (Modelo Alex)\n",
    );
  });

  it("writes the manifest in its order with format 1 and only the first module", () => {
    const stored = newSkinPack().manifest;
    stored.modules.push({ type: "skin_pack", uuid: U(9), version: [2] });
    stored.metadata = { authors: ["Bob"] };
    expect(JSON.stringify(skinPackManifest(stored, "Heroes", [U(1), U(2)]))).toBe(
      JSON.stringify({
        header: { name: "skinpack.Heroes", uuid: U(1), version: [1, 0, 0] },
        modules: [{ version: [1, 0, 0], type: "skin_pack", uuid: U(2) }],
        format_version: 1,
        metadata: { authors: ["Bob"] },
      }),
    );
  });

  it("keeps the format version, description and minimum engine version an imported pack brought", () => {
    const stored = newSkinPack().manifest;
    stored.format_version = 2;
    Object.assign(stored.header, { description: "A sample skin pack", min_engine_version: [1, 21, 0] });
    expect(JSON.parse(JSON.stringify(skinPackManifest(stored, "Heroes", [U(1), U(2)], true)))).toMatchObject({
      header: { name: "skinpack.Heroes", uuid: U(1), version: [1, 0, 0], description: "A sample skin pack", min_engine_version: [1, 21, 0] },
      format_version: 2,
    });
  });
});

describe("assignPackUuids", () => {
  it.each([
    ["both empty", "", "", [U(7), U(8)]],
    ["only the header empty", "", U(2), [U(7), U(2)]],
    ["only the module empty", U(1), "", [U(1), U(7)]],
    ["equal", U(1), U(1), [U(1), U(7)]],
    ["both set and different", U(1), U(2), [U(1), U(2)]],
  ])("%s", async (_, header, module, expected) => {
    const manifest = newSkinPack().manifest;
    manifest.header.uuid = header;
    manifest.modules[0].uuid = module;
    const service = vi.fn(async () => [U(7), U(8)]);
    expect(await assignPackUuids(manifest, new UuidPool(service))).toEqual(expected);
    expect([manifest.header.uuid, manifest.modules[0].uuid]).toEqual(expected);
    expect(service).toHaveBeenCalledTimes(header && module && header !== module ? 0 : 1);
  });
});

describe("texturePackManifest", () => {
  function stored(formatVersion?: number) {
    const manifest = newTexturePack().manifest;
    manifest.header.version = "1.2.0" as never;
    manifest.header.min_engine_version = [1, 20, 0];
    manifest.modules = [
      { type: "resources", uuid: U(2), version: [1, 0, 0] },
      { type: "client_data", uuid: U(3), version: "1.0.0" as never },
      { type: "client_data", uuid: U(3), version: [9] },
      { type: "script", uuid: U(2), version: [1] },
    ];
    if (formatVersion === undefined) delete (manifest as Partial<typeof manifest>).format_version;
    else manifest.format_version = formatVersion;
    return manifest;
  }

  it.each([
    [1, 2],
    [3, 3],
    [undefined, undefined],
  ])("format_version %s is written as %s", (given, written) => {
    const pool = new UuidPool(async () => [U(7)]);
    pool.claim(U(1));
    pool.claim(U(2));
    const manifest = texturePackManifest(stored(given), [U(1), U(2)], pool, new Set());
    expect(JSON.parse(JSON.stringify(manifest)).format_version).toBe(written);
  });

  it("writes the header in its order, the first module as resources, further modules once each with distinct uuids", () => {
    const pool = new UuidPool(async () => []);
    pool.claim(U(1));
    pool.claim(U(2));
    const manifest = texturePackManifest(stored(2), [U(1), U(2)], pool, new Set());
    expect(Object.keys(manifest.header)).toEqual(["name", "uuid", "version", "description", "min_engine_version"]);
    // Version texts the format takes are written as they stand.
    expect(manifest.header).toMatchObject({ name: "pack.name", version: "1.2.0", description: "pack.description" });
    expect(manifest.modules.map((module) => module.type)).toEqual(["resources", "client_data", "script"]);
    expect(manifest.modules[1]).toEqual({ version: "1.0.0", type: "client_data", uuid: U(3) });
    expect(new Set(manifest.modules.map((module) => module.uuid)).size).toBe(3);
    expect(Object.keys(manifest)).toEqual(["header", "modules", "format_version", "dependencies", "metadata"]);
  });

  it("keeps only dependencies on packs the archive holds, and engine modules", () => {
    const manifest = stored(2);
    manifest.dependencies = [
      { uuid: U(5).toUpperCase(), version: [1, 0, 0] },
      { uuid: U(6), version: [1, 0, 0] },
      { module_name: "@minecraft/server", version: "1.8.0" },
    ];
    const written = texturePackManifest(manifest, [U(1), U(2)], new UuidPool(async () => []), new Set([U(5)]));
    expect(written.dependencies).toEqual([manifest.dependencies[0], manifest.dependencies[2]]);
  });
});

describe("shippedPackUuids", () => {
  it("holds the header uuids of the world pack's parts, not those of missing parts", () => {
    const worldPack = newWorldPack();
    worldPack.world!.manifest.header.uuid = U(5).toUpperCase();
    worldPack.behaviorPack = { ...newAddonPack().behaviorPack!, manifest: { ...newAddonPack().behaviorPack!.manifest, header: { uuid: U(6) } } };
    expect(shippedPackUuids(project({ worldPack }))).toEqual(new Set([U(5), U(6)]));
  });
});
