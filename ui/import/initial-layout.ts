// First pass of the analysis: which formats the entry names and manifests show.
import type { ImportArchive } from "./archive";
import type { InitialAnalyzeResult } from "@/store/model/types";
import { newInitialAnalyzeResult } from "./analysis-types";
import { containingFolder, folderNameOf } from "./entry-names";
import { checkForResourcePack, isBehaviorPackManifest } from "./manifest-checks";
import { NAMES_PER_PAUSE, pauseForFrames } from "./pauses";

const WORLD_FILES = ["levelname.txt", "world_icon.jpeg", "level.dat"];

export function isWorldFile(name: string): boolean {
  return WORLD_FILES.some((file) => name.includes(file));
}

interface PackSide {
  folderKey: "bpFolderName" | "rpFolderName";
  packsFolder: string;
  manifestKey: "mcAddonBPManifestPath" | "mcAddonRPManifestPath";
  addonFolderKey: "mcAddonBPFolderName" | "mcAddonRPFolderName";
  flatKey: "isFlatAddonBp" | "isFlatAddonRp";
  seenKey: "isBehaviorPack" | "isResourcePack";
  marksAddon: boolean;
}

const BEHAVIOR_SIDE: PackSide = {
  folderKey: "bpFolderName",
  packsFolder: "behavior_packs/",
  manifestKey: "mcAddonBPManifestPath",
  addonFolderKey: "mcAddonBPFolderName",
  flatKey: "isFlatAddonBp",
  seenKey: "isBehaviorPack",
  marksAddon: true,
};

const RESOURCE_SIDE: PackSide = {
  folderKey: "rpFolderName",
  packsFolder: "resource_packs/",
  manifestKey: "mcAddonRPManifestPath",
  addonFolderKey: "mcAddonRPFolderName",
  flatKey: "isFlatAddonRp",
  seenKey: "isResourcePack",
  marksAddon: false,
};

/** Records a pack manifest; true when the name lies at the top (a flat pack). */
function recordPackManifest(result: InitialAnalyzeResult, side: PackSide, name: string): boolean {
  result[side.folderKey] = folderNameOf(name);
  if (name.includes(side.packsFolder)) return false;
  if (!name.includes("/")) {
    result[side.manifestKey] = name;
    result[side.flatKey] = true;
    result[side.seenKey] = true;
    if (side.marksAddon) result.isMcAddon = true;
    return true;
  }
  const folder = containingFolder(name);
  if (folder.includes("manifest.json")) {
    result[side.manifestKey] = folder;
    result[side.addonFolderKey] = result[side.folderKey];
  } else {
    result[side.manifestKey] = name;
    result[side.addonFolderKey] = folder;
  }
  result[side.seenKey] = true;
  if (side.marksAddon) result.isMcAddon = true;
  return false;
}

export async function analyzeInitialLayout(names: readonly string[], archive: ImportArchive | null, sourcePath: string): Promise<InitialAnalyzeResult> {
  const result = newInitialAnalyzeResult();
  // Resource-pack content that a world does not hold; only that makes a texture pack beside a world.
  let resourcePacksOutsideWorld = false;
  // A behaviour pack in a "behavior_packs/" folder that no world holds: an add-on, though it brings no resource pack.
  let behaviorPackInKindFolder = false;
  for (let i = 0; i < names.length; i++) {
    const name = names[i];
    if (i > 0 && i % NAMES_PER_PAUSE === 0) await pauseForFrames();
    if (name.includes("Content/")) {
      result.hasContent = true;
      if (name.includes("Content/skin_pack/")) result.hasSkinPackFormat = true;
      if (name.includes("Content/world_template/")) {
        result.hasWorldPackFormat = true;
        if (name.endsWith("manifest.json")) {
          if (name.includes("behavior_packs")) result.bpFolderName = folderNameOf(name);
          if (name.includes("resource_packs")) result.rpFolderName = folderNameOf(name);
        }
      }
    }
    // Each text is searched once: a long list of entries pays for every search of every name.
    const inWorldTemplate = name.includes("world_template/");
    const inResourcePacks = name.includes("resource_packs/");
    const inBehaviorPacks = name.includes("behavior_packs/");
    if (inWorldTemplate) result.hasMcWorldFormat = true;
    if (inResourcePacks) {
      result.hasResourcePackFormat = true;
      result.isResourcePack = true;
      if (!name.includes("world_template/resource_packs/")) resourcePacksOutsideWorld = true;
    }
    if (inBehaviorPacks) {
      result.hasBehaviorPackFormat = true;
      result.isBehaviorPack = true;
    }
    if (inResourcePacks || inBehaviorPacks) result.hasMcAddonFormat = true;
    if (isWorldFile(name)) {
      result.hasWorldFiles = true;
      if (!inWorldTemplate && !name.includes("Content/")) result.hasMcTemplateFormat = true;
    }
    if (!name.endsWith("manifest.json")) continue;
    if (await isBehaviorPackManifest(archive, name, sourcePath)) {
      if (recordPackManifest(result, BEHAVIOR_SIDE, name)) continue;
      if (name.includes("behavior_packs/") && !name.includes("Content/")) behaviorPackInKindFolder = true;
    }
    if (await checkForResourcePack(archive, name, sourcePath)) {
      recordPackManifest(result, RESOURCE_SIDE, name);
      if (!name.includes("resource_packs/") && !name.includes("world_template/")) resourcePacksOutsideWorld = true;
    }
  }
  if (result.isResourcePack && result.isBehaviorPack) result.isMcAddon = !result.hasWorldFiles;
  if (behaviorPackInKindFolder && !result.hasWorldFiles) result.isMcAddon = true;
  // A world's own resource pack never makes the content a texture pack, whatever the entry order.
  const worldHoldsEveryResourcePack = result.hasWorldFiles && (!result.hasContent || !resourcePacksOutsideWorld);
  if (result.isResourcePack && !result.isBehaviorPack && !worldHoldsEveryResourcePack) result.isTexturePack = true;
  return result;
}
