// The Marketplace rules a project is checked against before packaging; the workspace frame
// also colours its steps with them. Pure: they only read the records.
import { getDefaultLangIndex } from "@/store/texts";
import { ImportType, PackType, type AddonPack, type Art, type PackPart, type PackText, type SkinPack, type WorldPack } from "@/store/model";
import { failed, passed, type PackResult } from "./pack-result";
import { isPackagedVersion } from "./versions";

const isEmpty = (value: string | null | undefined) => value === undefined || value === null || value === "";

export function checkArtFiles(
  packType: string,
  keyArt: Art | null | undefined,
  partnerArt: Art | null | undefined,
  marketingArts: readonly Art[] | null | undefined,
  storeArts: readonly Art[] | null | undefined,
  panorama: Art | null | undefined,
  packIcon: Art | null | undefined,
): PackResult {
  if (packType === PackType.NONE) return failed("Pack type is NONE");
  if (!keyArt) return failed("pack.errors.keyArtFileNotFound");
  if (!partnerArt) return failed("pack.errors.partnerArtFileNotFound");
  const skin = packType === PackType.SKIN;
  if (!skin && (marketingArts?.length ?? 0) < 5) return failed("pack.errors.marketingArtsNotEnough");
  if (!skin && (storeArts?.length ?? 0) < 5) return failed("pack.errors.storeArtsNotEnough");
  if (!skin && packType !== PackType.TEXTURE_PACK && !panorama) return failed("pack.errors.panoramaNotFound");
  const withoutPackIcon: string[] = [PackType.SKIN, PackType.WORLD, PackType.WORLD_SKIN];
  if (!withoutPackIcon.includes(packType) && !packIcon) return failed("pack.errors.packIconNotFound");
  return passed();
}

/** The rules every world, resource-pack and behaviour-pack part of a world pack meets. */
function checkWorldPart(part: PackPart, type: string): PackResult | null {
  if (!Array.isArray(part.texts)) return failed("pack.errors.needsATextFile", type);
  if (part.texts.length === 0) return failed("pack.errors.mapPackNeedsName", type);
  const text: PackText | undefined = part.texts[getDefaultLangIndex(part.texts)];
  if (!text || isEmpty(text.packName)) return failed("pack.errors.mapPackNeedsName", type);
  if (isEmpty(text.packDescription)) return failed("pack.errors.mapPackNeedsDescription", type);
  if (part.file == null && part.importType === ImportType.FILE) return failed("pack.errors.mapPackNeedsFile", type);
  return versionProblem(part, type);
}

/** A part's own version, and its game version where its manifest has that member, are versions its format takes. */
function versionProblem(part: PackPart, type: string): PackResult | null {
  const header = part.manifest?.header;
  const format = part.manifest?.format_version;
  if (!isPackagedVersion(header?.version, format, "version")) return failed("pack.errors.mapPackNeedsVersion", type);
  for (const member of ["base_game_version", "min_engine_version"] as const) {
    if (header?.[member] !== undefined && !isPackagedVersion(header[member], format, member)) return failed("pack.errors.mapPackNeedsMinEngineVersion", type);
  }
  return null;
}

type PartRule = (part: PackPart, type: string) => PackResult | null;

/** The first problem of the present parts, each checked under its part name. */
function firstProblem(parts: [PackPart | undefined, string][], rule: PartRule): PackResult {
  for (const [part, type] of parts) {
    const problem = part ? rule(part, type) : null;
    if (problem) return problem;
  }
  return passed();
}

export function checkMapFilesAndForms(worldPack: WorldPack | null | undefined): PackResult {
  if (!worldPack?.world) return failed("pack.errors.mapPackUndefined");
  return firstProblem(
    [
      [worldPack.world, "bw.worldPack"],
      [worldPack.resourcePack, "bw.rp"],
      [worldPack.behaviorPack, "bw.bp"],
    ],
    checkWorldPart,
  );
}

/** An add-on pack names itself by its first text, whatever the default language is. */
function checkAddonPart(part: PackPart, type: string): PackResult | null {
  if (Array.isArray(part.texts)) {
    const first = part.texts[0];
    if (!first || isEmpty(first.packName)) return failed("pack.errors.mapPackNeedsName", type);
    if (isEmpty(first.packDescription)) return failed("pack.errors.mapPackNeedsDescription", type);
    if (part.file == null && part.importType === ImportType.FILE) return failed("pack.errors.mapPackNeedsFile", type);
  }
  return versionProblem(part, type);
}

export function checkAddonPack(addonPack: AddonPack | null | undefined): PackResult {
  if (!addonPack) return failed("pack.errors.addonPackUndefined");
  return firstProblem(
    [
      [addonPack.resourcePack, "bw.rp"],
      [addonPack.behaviorPack, "bw.bp"],
    ],
    checkAddonPart,
  );
}

const firstName = (texts: readonly PackText[] | undefined) => texts?.[0]?.packName;

export function checkSkinFilesAndForms(skinPack: SkinPack | null | undefined, packType: string): PackResult {
  if (!skinPack) return failed("pack.errors.skinPackUndefined");
  const skins = skinPack.skinList ?? [];
  if (skins.length < 6 && packType === PackType.SKIN) return failed("pack.errors.skinPackNeedsMoreSkins");
  if (isEmpty(firstName(skinPack.texts))) return failed("pack.errors.skinPackNeedsName");
  if (!isPackagedVersion(skinPack.manifest?.header?.version, skinPack.manifest?.format_version, "version")) return failed("pack.errors.skinPackNeedsVersion");
  if (skins.length > 70) return failed("pack.errors.skinPackTooManySkins");
  if (skins.some((skin) => isEmpty(skin.name))) return failed("pack.errors.skinPackSkinNeedsName");
  if (skins.filter((skin) => skin.price === "free").length > 2) return failed("pack.errors.exceededMaxFreeSkins");
  return passed();
}

export function checkTextureFilesAndForms(texturePack: PackPart | null | undefined): PackResult {
  if (!texturePack) return failed("pack.errors.resourcePackUndefined");
  if (isEmpty(firstName(texturePack.texts))) return failed("pack.errors.resourcePackNeedsName");
  const manifest = texturePack.manifest;
  if (!isPackagedVersion(manifest?.header?.version, manifest?.format_version, "version")) return failed("pack.errors.resourcePackNeedsVersion");
  const modules = texturePack.manifest?.modules ?? [];
  if (modules.length === 0) return failed("pack.errors.resourcePackNeedsModules");
  if (modules.some((module) => isEmpty(module?.type))) return failed("pack.errors.resourcePackModuleNeedsType");
  return passed();
}
