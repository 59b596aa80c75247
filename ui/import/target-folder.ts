// The sub-folder of the project's work tree "out" that receives imported content.
import type { ImportKind, Project } from "@/store/model/types";

/** How the content reaches the work tree. */
export type ImportTransfer = "extract" | "copy";

function textureTarget(project: Project, transfer: ImportTransfer, current: string): string {
  const a = project.packAnalysis!;
  const i = project.initialAnalyzeResult!;
  const prefix = a.pathToReplace ?? "";
  if (a.hasContent || prefix === "" || !a.isTexturePack) return current;
  if (transfer === "copy") {
    const source = project.paths.fileOrFolderPath;
    if (source.endsWith("resource_packs")) return "Content/resource_packs/";
    if (source.endsWith("Content")) return "Content/";
    return prefix;
  }
  if (!prefix.includes("Content")) return current;
  if (prefix.endsWith("resource_packs/")) return i.mcAddonRPFolderName ? "Content/resource_packs/" : prefix;
  if (prefix.endsWith("Content/")) return "Content/";
  return prefix;
}

/** The part of a pack folder name that goes into the target: only a flat pack names its own folder. */
function flatFolder(flat: boolean, folderName: string): string {
  return flat ? folderName : "";
}

/**
 * The folder a lone pack lands in below `base`: its kind folder, or `base` itself when the source already
 * holds the pack inside a folder of its kind ("behavior_packs/<pack>/"), which the names keep.
 */
function lonePackFolder(base: string, kindFolder: "behavior_packs/" | "resource_packs/", manifest: string, folder: string): string {
  return manifest.includes(kindFolder) && !manifest.includes("Content/") ? base : base + kindFolder + folder;
}

/**
 * The sub-folder of "out" for the content of the project's analysis ("" is the top of "out").
 * The project's pack type is already the imported one; later rules replace earlier ones.
 */
export function getImportTargetFolder(project: Project, kind: ImportKind, transfer: ImportTransfer): string {
  const a = project.packAnalysis;
  const i = project.initialAnalyzeResult;
  if (!a || !i) return "";
  const isWorld = project.packType === "world";
  // A skin pack shared on its own, without "Content/", goes into its submission folder.
  let target = a.isSkinPack && !a.hasContent && !i.hasWorldFiles ? "Content/skin_pack/" : "";
  if ((!i.hasMcWorldFormat && !a.hasContent && (a.isAddonPack || isWorld)) || i.hasMcTemplateFormat) target = "Content/world_template/";
  if (!a.hasContent && ((a.isAddonPack && !isWorld) || i.hasMcWorldFormat)) target = "Content/";
  if (!a.isAddonPack && !a.isTexturePack) return target;
  const onlyBehavior = a.hasBehaviorPack && !a.hasResourcePack;
  const onlyResource = a.hasResourcePack && !a.hasBehaviorPack;
  const bpFolder = flatFolder(i.isFlatAddonBp, a.behaviorPack.folderName);
  const rpFolder = flatFolder(i.isFlatAddonRp, a.resourcePack.folderName);
  switch (kind) {
    case "WORLD":
    case "DYNAMIC_WORLD":
      if (!project.worldPack && !project.dynamicWorldPack) return target;
      if (onlyBehavior) return lonePackFolder("Content/world_template/", "behavior_packs/", a.behaviorPack.manifest, bpFolder);
      if (onlyResource) return lonePackFolder("Content/world_template/", "resource_packs/", a.resourcePack.manifest, rpFolder);
      return target;
    case "TEXTURE":
      return textureTarget(project, transfer, target);
    case "NORMAL":
    case "ADDON":
      if (onlyBehavior && !a.hasContent) return lonePackFolder("Content/", "behavior_packs/", a.behaviorPack.manifest, bpFolder);
      if (onlyResource && !a.hasContent) return lonePackFolder("Content/", "resource_packs/", a.resourcePack.manifest, rpFolder);
      return target;
    default:
      return target;
  }
}
