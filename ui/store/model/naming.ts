import { PackType, type Art, type PackText, type Project } from "./types";

const EMPTY_TEXT: PackText = { packTextLanguage: "", packName: "", packDescription: "", translations: [] };

interface HasTexts {
  texts?: PackText[] | null;
}

/** The "en_US.lang" text of a part (spelled exactly so), else its first text. */
export function getDefaultTextLanguage(part: HasTexts | null | undefined): PackText {
  const texts = part?.texts;
  if (!texts || texts.length === 0) return { ...EMPTY_TEXT, translations: [] };
  return texts.find((text) => text.packTextLanguage === "en_US.lang") ?? texts[0];
}

function hasTexts(part: HasTexts | null | undefined): boolean {
  return Array.isArray(part?.texts) && part.texts.length > 0;
}

function defaultName(part: HasTexts | null | undefined): string {
  return getDefaultTextLanguage(part).packName;
}

function fileNameOf(art: Art | null | undefined): string {
  const path = art?.path ?? "";
  return path.split("/").pop() ?? "";
}

function beforeUnderscore(name: string): string {
  return name.split("_")[0];
}

function addonName(project: Project): string | undefined {
  const addon = project.addonPack;
  if (hasTexts(addon?.behaviorPack)) return defaultName(addon?.behaviorPack);
  if (hasTexts(addon?.resourcePack)) return defaultName(addon?.resourcePack);
  const { keyArt, partnerArt, marketingArts, storeArts } = project.arts;
  const keyArtName = fileNameOf(keyArt);
  if (keyArtName !== "") return beforeUnderscore(keyArtName);
  if (partnerArt?.path) return beforeUnderscore(fileNameOf(partnerArt));
  for (const art of [marketingArts?.[0], storeArts?.[0]]) {
    const prefix = beforeUnderscore(fileNameOf(art));
    if (prefix !== "") return prefix;
  }
  return undefined;
}

const WORLD_NAMED: readonly string[] = [PackType.WORLD, PackType.MASHUP, PackType.WORLD_SKIN, PackType.WORLD_TEXTURE];
const DYNAMIC_NAMED: readonly string[] = [PackType.DYNAMIC_WORLD, PackType.MASHUP, PackType.DYNAMIC_WORLD_SKIN, PackType.DYNAMIC_WORLD_TEXTURE];

function analysedFolderName(project: Project): string {
  return project.packAnalysis?.resourcePack?.folderName ?? "";
}

function nameForType(project: Project, packType: string): string | undefined {
  if (packType === PackType.ADD_ON) {
    const name = addonName(project);
    if (name !== undefined) return name;
  }
  if (packType === PackType.TEXTURE_PACK && project.texturePack) {
    return analysedFolderName(project) || defaultName(project.texturePack);
  }
  if (packType === PackType.TEXTURE_SKIN && project.skinPack && project.texturePack) {
    return analysedFolderName(project) || defaultName(project.skinPack);
  }
  if (WORLD_NAMED.includes(packType) && hasTexts(project.worldPack?.world)) {
    return defaultName(project.worldPack?.world);
  }
  if (DYNAMIC_NAMED.includes(packType) && hasTexts(project.dynamicWorldPack?.world)) {
    return defaultName(project.dynamicWorldPack?.world);
  }
  if (project.packType === PackType.SKIN && hasTexts(project.skinPack)) return defaultName(project.skinPack);
  return undefined;
}

function nameWithoutType(project: Project): string | undefined {
  if (hasTexts(project.skinPack)) return defaultName(project.skinPack);
  if (project.texturePack) return analysedFolderName(project) || defaultName(project.texturePack);
  if (hasTexts(project.worldPack?.world)) return defaultName(project.worldPack?.world);
  if (hasTexts(project.dynamicWorldPack?.world)) return defaultName(project.dynamicWorldPack?.world);
  return undefined;
}

/** The project's display name, or undefined when it has none. */
export function getProjectName(project: Project | null | undefined, packType?: string | null): string | undefined {
  if (!project) return undefined;
  return packType ? nameForType(project, packType) : nameWithoutType(project);
}

const NOT_IN_FILE_NAMES = /[^A-Za-z0-9_.-]/g;

/** The display name in the form used in file names ("my cool World" → "myCoolWorld"). */
export function getProjectNameFormatted(project: Project | null | undefined, packType?: string | null): string | undefined {
  const name = getProjectName(project, packType);
  if (name === undefined) return undefined;
  const words = name.trim().split(/\s+/);
  return words
    .map((word, index) => (index === 0 ? word : word.charAt(0).toUpperCase() + word.slice(1).toLowerCase()))
    .map((word) => word.replace(NOT_IN_FILE_NAMES, ""))
    .join("");
}
