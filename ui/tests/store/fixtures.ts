// Small project records for the store's tests.
import { newAddonPack, newDynamicWorldPack, newSkinPack, newTexturePack, newWorldPack } from "@/store/model/templates";
import type { Art, PackText, Project, ProjectArts } from "@/store/model/types";
import { emptyArts } from "@/store/project-slice";

export function text(packTextLanguage: string, packName = "", packDescription = ""): PackText {
  return { packTextLanguage, packName, packDescription, translations: [] };
}

export function art(path: string): Art {
  return { path, virtual_path: "", url_blob_path: "", file: null };
}

export function noArts(): ProjectArts {
  return emptyArts(null);
}

export function project(parts: Partial<Project> = {}): Project {
  return {
    uuid: "3f2c6d2e-8a41-4c55-9d0e-7b1a2c3d4e5f",
    packType: "none",
    addonPack: null,
    dateCreated: 1,
    dateUpdated: 1,
    worldPack: null,
    dynamicWorldPack: null,
    skinPack: null,
    texturePack: null,
    arts: noArts(),
    paths: { basePath: "", outPath: "", fileOrFolderPath: "" },
    packAnalysis: null,
    initialAnalyzeResult: null,
    creationType: "new",
    ...parts,
  };
}

/** Parts of each kind named after their kind, for telling them apart. */
export function named(name: string) {
  const skinPack = newSkinPack();
  skinPack.texts = [text("en_US.lang", `${name} skins`)];
  const worldPack = newWorldPack();
  worldPack.world!.texts = [text("en_US.lang", `${name} world`)];
  const dynamicWorldPack = newDynamicWorldPack();
  dynamicWorldPack.world!.texts = [text("en_US.lang", `${name} dynamic`)];
  const texturePack = newTexturePack();
  texturePack.texts = [text("en_US.lang", `${name} texture`)];
  const addonPack = newAddonPack();
  addonPack.behaviorPack!.texts = [text("en_US.lang", `${name} bp`)];
  addonPack.resourcePack!.texts = [text("en_US.lang", `${name} rp`)];
  return { skinPack, worldPack, dynamicWorldPack, texturePack, addonPack };
}
