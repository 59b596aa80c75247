// What a packaging run does for each pack type: the checks it runs and the writers, in order.
import { PackType, getProjectNameFormatted, type Project } from "@/store/model";
import { checkAddonPack, checkMapFilesAndForms, checkSkinFilesAndForms, checkTextureFilesAndForms } from "./checks";
import type { PackResult } from "./pack-result";

/** "unfinished" + the pack type with a capital first letter + "Pack" (unfinishedWorld_skinPack). */
export function unfinishedName(packType: string): string {
  return `unfinished${packType.charAt(0).toUpperCase()}${packType.slice(1)}Pack`;
}

/** The project's formatted name for a pack type, or the fallback when that is empty. */
function nameOr(project: Project, packType: string, fallback: string): string {
  return getProjectNameFormatted(project, packType) || fallback;
}

/** The name of a run: it names the archive, the exported art and the packs. */
export function runName(project: Project): string {
  return nameOr(project, project.packType, unfinishedName(project.packType));
}

export interface TypeChecks {
  /** The info line logged before the checks, when the type has one. */
  logText?: string;
  /** The first failing check, or a success when all pass. */
  run: (project: Project) => PackResult;
}

const skinCheck = (packType: string) => (project: Project) => checkSkinFilesAndForms(project.skinPack, packType);
const worldCheck = (project: Project) => checkMapFilesAndForms(project.worldPack);
const dynamicCheck = (project: Project) => checkMapFilesAndForms(project.dynamicWorldPack);
const textureCheck = (project: Project) => checkTextureFilesAndForms(project.texturePack);
const mashupWorldCheck = (project: Project) => checkMapFilesAndForms(project.worldPack ?? project.dynamicWorldPack);

function checks(logText: string | undefined, ...list: ((project: Project) => PackResult)[]): TypeChecks {
  return {
    logText,
    run: (project) => {
      for (const check of list) {
        const result = check(project);
        if (!result.success) return result;
      }
      return { success: true };
    },
  };
}

export const TYPE_CHECKS: Readonly<Record<string, TypeChecks>> = {
  [PackType.SKIN]: checks(undefined, skinCheck(PackType.SKIN)),
  [PackType.WORLD]: checks("Checking World Files", worldCheck),
  [PackType.DYNAMIC_WORLD]: checks("Checking Dynamic World Files", dynamicCheck),
  [PackType.WORLD_SKIN]: checks("Checking World Skin Files", worldCheck),
  [PackType.DYNAMIC_WORLD_SKIN]: checks("Checking Dynamic World Skin Files", dynamicCheck),
  [PackType.TEXTURE_PACK]: checks("Checking Texture Pack Files", textureCheck),
  [PackType.ADD_ON]: checks("Checking Addon Pack Files", (project) => checkAddonPack(project.addonPack)),
  [PackType.TEXTURE_SKIN]: checks("Checking Texture Skin Files", skinCheck(PackType.TEXTURE_SKIN), textureCheck),
  [PackType.WORLD_TEXTURE]: checks("Checking World Texture Files", worldCheck, textureCheck),
  [PackType.DYNAMIC_WORLD_TEXTURE]: checks("Checking Dynamic World Texture Files", dynamicCheck, textureCheck),
  [PackType.MASHUP]: checks("Checking Mashup Files", skinCheck(PackType.MASHUP), mashupWorldCheck, textureCheck),
};

export type WriterKind = "skin" | "world" | "dynamicWorld" | "texture" | "addon";

export interface WriterStep {
  kind: WriterKind;
  /** The name the skin and texture writers give their pack. */
  name?: string;
  toastId: string;
}

export const WRITER_LABEL: Readonly<Record<WriterKind, string>> = {
  skin: "Skin Pack",
  world: "World Pack",
  dynamicWorld: "Dynamic World Pack",
  texture: "Texture Pack",
  addon: "Addon Pack",
};

/** The writers of the project's pack type, in the order they run. */
export function writerSteps(project: Project): WriterStep[] {
  const type = project.packType;
  const fallback = unfinishedName(type);
  const skin = (nameType: string, toastId = "skin-pack-error"): WriterStep => ({
    kind: "skin",
    name: nameOr(project, nameType, fallback),
    toastId,
  });
  const texture = (nameType: string, toastId: string, orName = fallback): WriterStep => ({
    kind: "texture",
    name: nameOr(project, nameType, orName),
    toastId,
  });
  const world: WriterStep = { kind: "world", toastId: "world-pack-error" };
  switch (type) {
    case PackType.SKIN:
      return [skin(PackType.SKIN)];
    case PackType.WORLD:
      return [world];
    case PackType.WORLD_SKIN:
      return [world, skin(PackType.WORLD_SKIN)];
    case PackType.WORLD_TEXTURE:
      return [world, texture(PackType.TEXTURE_PACK, "world-texture-pack-error")];
    case PackType.DYNAMIC_WORLD:
      return [{ kind: "dynamicWorld", toastId: "dynamic-world-pack-error" }];
    case PackType.ADD_ON:
      return [{ kind: "addon", toastId: "addOn-pack-error" }];
    case PackType.DYNAMIC_WORLD_SKIN:
      return [{ kind: "dynamicWorld", toastId: "dynamic-world-skin-pack-error" }, skin(PackType.DYNAMIC_WORLD_SKIN)];
    case PackType.DYNAMIC_WORLD_TEXTURE:
      return [{ kind: "dynamicWorld", toastId: "dynamic-world-skin-pack-error" }, texture(PackType.TEXTURE_PACK, "dynamic-world-texture-pack-error")];
    case PackType.TEXTURE_PACK:
      return [texture(PackType.TEXTURE_PACK, "texture-pack-error", "unfinishedTexturePack")];
    case PackType.TEXTURE_SKIN:
      return [skin(PackType.TEXTURE_SKIN), texture(PackType.TEXTURE_PACK, "texture-skin-pack-error", "unfinishedTexturePack")];
    case PackType.MASHUP: {
      const steps = [skin(PackType.MASHUP), texture(PackType.MASHUP, "texture-skin-pack-error", "unfinishedTexturePack")];
      if (project.worldPack) steps.push(world);
      else if (project.dynamicWorldPack) steps.push({ kind: "dynamicWorld", toastId: "dynamic-world-pack-error" });
      return steps;
    }
    default:
      return [];
  }
}
