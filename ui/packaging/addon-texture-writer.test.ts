import { afterEach, describe, expect, it } from "vitest";
import { newAddonPack, newTexturePack, type PackAnalysis, type Project } from "@/store/model";
import { art, project, text } from "@/tests/store/fixtures";
import { packageAddonPack } from "./addon-writer";
import { packageTexturePack } from "./texture-writer";
import { KEPT_ARCHIVES, keptArchive, memoryFile, OUT, testRun, type TestRun } from "./writer-test-support";

let current: TestRun | undefined;
afterEach(() => current?.bridge.uninstall());

const icon = (name: string) => ({ ...art(name), file: memoryFile(name, `bytes of ${name}`) });

function addonProject(): Project {
  const addon = newAddonPack();
  for (const part of [addon.behaviorPack!, addon.resourcePack!]) {
    part.texts = [text("en_US.lang", "Mobs", "More mobs")];
    part.manifest.header.version = [1, 0, 0];
    part.manifest.header.min_engine_version = [1, 20, 0];
  }
  addon.behaviorPack!.folderName = "mobs_bp/";
  addon.resourcePack!.folderName = "mobs_rp/";
  Object.assign(addon.resourcePack!.manifest, { subpacks: [{ folder_name: "low", name: "Low", memory_tier: 0 }], capabilities: ["pbr"] });
  addon.behaviorPack!.manifest.dependencies = [{ module_name: "@minecraft/server", version: "1.8.0" }];
  addon.behaviorPack!.manifest.metadata = { product_type: "addon", generated_with: { tool: ["1.0.0"] } };
  return project({ packType: "add_on", addonPack: addon, packAnalysis: {} as PackAnalysis });
}

describe("packageAddonPack", () => {
  it("keeps every manifest member and the script dependency, and links the packs", async () => {
    current = await testRun(addonProject());
    const result = await packageAddonPack(current.run, { resourcePack: icon("rp.png"), behaviorPack: icon("bp.png") });
    expect(result).toEqual({ success: true });
    const rp = JSON.parse(current.read("Content/resource_packs/mobs_rp/manifest.json"));
    const bp = JSON.parse(current.read("Content/behavior_packs/mobs_bp/manifest.json"));
    expect(rp.subpacks).toEqual([{ folder_name: "low", name: "Low", memory_tier: 0 }]);
    expect(rp.capabilities).toEqual(["pbr"]);
    expect(rp.metadata.product_type).toBe("addon");
    expect(bp.metadata).toEqual({ product_type: "addon", generated_with: { tool: ["1.0.0"] } });
    expect(bp.dependencies).toEqual([
      { uuid: rp.header.uuid, version: [1, 0, 0] },
      { module_name: "@minecraft/server", version: "1.8.0" },
    ]);
    expect(current.read("Content/resource_packs/mobs_rp/pack_icon.png")).toBe("bytes of rp.png");
    expect(current.read("Content/behavior_packs/mobs_bp/texts/en_US.lang")).toBe("pack.name=Mobs\npack.description=More mobs\n");
  });

  it("writes only the behaviour pack of an add-on without a resource pack", async () => {
    const record = addonProject();
    delete record.addonPack!.resourcePack;
    current = await testRun(record);
    expect(await packageAddonPack(current.run, { resourcePack: null, behaviorPack: icon("bp.png") })).toEqual({ success: true });
    expect(current.bridge.fs.list(`${OUT}/Content`)).toEqual(["behavior_packs"]);
    expect(JSON.parse(current.read("Content/behavior_packs/mobs_bp/manifest.json")).dependencies).toEqual([{ module_name: "@minecraft/server", version: "1.8.0" }]);
  });

  it("fails with the resource pack's message when its archive cannot be extracted", async () => {
    const record = addonProject();
    record.addonPack!.resourcePack!.file = keptArchive(`${KEPT_ARCHIVES}/mobs.zip`);
    current = await testRun(record);
    current.bridge.fail("decompress_zip_file", "corrupt archive");
    const result = await packageAddonPack(current.run, { resourcePack: icon("rp.png"), behaviorPack: icon("bp.png") });
    expect(result).toEqual({ success: false, message: "pack.errors.packaging.failedToSaveResourcePackFile" });
  });
});

function textureProject(filePath = ""): Project {
  const pack = newTexturePack();
  pack.texts = [{ ...text("en_US.lang", " Crisp ", " Sharp blocks "), translations: [{ key: "a", value: "b" }] }];
  pack.manifest.header.version = [1, 0, 0];
  pack.manifest.format_version = 1;
  pack.filePath = filePath;
  return project({ packType: "texture", texturePack: pack, arts: { ...project().arts, textureIcon: icon("icon.png") } });
}

describe("packageTexturePack", () => {
  it("writes a new texture pack into a folder of its name", async () => {
    current = await testRun(textureProject());
    expect(await packageTexturePack(current.run, "CrispPack")).toEqual({ success: true });
    const folder = "Content/resource_packs/CrispPack";
    expect(current.read(`${folder}/texts/en_US.lang`)).toBe("pack.name=Crisp\npack.description=Sharp blocks\na=b");
    expect(current.read(`${folder}/texts/languages.json`)).toBe('[\n    "en_US"\n]');
    expect(current.read(`${folder}/pack_icon.png`)).toBe("bytes of icon.png");
    const manifest = JSON.parse(current.read(`${folder}/manifest.json`));
    expect(manifest.format_version).toBe(2);
    expect(manifest.header.uuid).not.toBe(manifest.modules[0].uuid);
    expect(manifest.header.uuid).toBe(current.run.project.texturePack!.manifest.header.uuid);
  });

  it("writes into the folder the imported texture pack lives in, never a second one", async () => {
    current = await testRun(textureProject("Content/resource_packs/Imported_RP/"));
    current.bridge.fs.writeFile(`${OUT}/Content/resource_packs/Imported_RP/textures/blocks/stone.png`, "png");
    await packageTexturePack(current.run, "CrispPack");
    expect(current.bridge.fs.list(`${OUT}/Content/resource_packs`)).toEqual(["Imported_RP"]);
    expect(current.tree()).toContain("Content/resource_packs/Imported_RP/manifest.json");
  });

  it("fails a normal run without an icon after writing the rest, and passes over it when forced", async () => {
    const record = textureProject();
    record.arts.textureIcon = null;
    current = await testRun(record);
    expect(await packageTexturePack(current.run, "T")).toEqual({ success: false, message: "pack.errors.packaging.iconMissing", type: "bw.texture" });
    expect(current.tree()).toContain("Content/resource_packs/T/manifest.json");
    current.bridge.uninstall();
    current = await testRun(record, { forced: true });
    expect(await packageTexturePack(current.run, "T")).toEqual({ success: true });
  });
});
