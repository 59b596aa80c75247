// The skin pack's rules as the skin-pack page applies them.
import type { Skin, SkinPack } from "@/store";
import { isThreePartVersion } from "../version-text";

export type SkinResolution = "64x64" | "128x128";

/** A file's skin name: "custom_Red_Knight.png" gives "Red Knight". */
export function skinNameFromFileName(fileName: string): string {
  return fileName.replaceAll("custom_", "").replaceAll("customSlim_", "").replaceAll("_", " ").replaceAll(".png", "");
}

/** Only names ending in exactly ".png" are taken as skins. */
export function isPngFileName(fileName: string): boolean {
  const dot = fileName.lastIndexOf(".");
  return dot >= 0 && fileName.slice(dot + 1) === "png";
}

const ACCEPTED_TYPES = ["image/png", "image/jpeg", "image/jpg"];

export function isAcceptedImageType(type: string): boolean {
  return ACCEPTED_TYPES.includes(type);
}

/**
 * The size a refused skin image should have had, or null when it is accepted: skins are 64 × 64
 * or 128 × 128, all of one pack alike.
 */
export function refusedSkinSize(width: number, height: number, packResolution: string | null): string | null {
  const resolution = resolutionOf(width, height);
  if (resolution === null) return "64x64";
  if (packResolution !== null && packResolution !== resolution) return packResolution;
  return null;
}

export function resolutionOf(width: number, height: number): SkinResolution | null {
  if (width === 64 && height === 64) return "64x64";
  if (width === 128 && height === 128) return "128x128";
  return null;
}

/** What makes two skin names clash: their files and localisation names would be one. */
function clashKey(name: string): string {
  return name
    .trim()
    .replace(/\s+/g, "_")
    .replace(/[^A-Za-z0-9_.-]/g, "")
    .toLowerCase();
}

/**
 * The name, or the name with the first free number after it, so that no two skins share an
 * image file or a localisation name.
 */
export function distinctSkinName(name: string, taken: readonly string[]): string {
  const used = new Set(taken.map(clashKey));
  if (!used.has(clashKey(name))) return name;
  for (let number = 2; ; number++) {
    const numbered = `${name.trimEnd()} ${number}`;
    if (!used.has(clashKey(numbered))) return numbered;
  }
}

/** The list and every language's translations in step with it, the skin at `from` moved to `to`. */
export function reorderedSkinPack(pack: SkinPack, from: number, to: number): Pick<SkinPack, "skinList" | "texts"> {
  const move = <T>(list: readonly T[]) => {
    const moved = [...list];
    const [taken] = moved.splice(from, 1);
    moved.splice(to, 0, taken);
    return moved;
  };
  const skinList = move(pack.skinList);
  const texts = pack.texts.map((text) => (text.translations.length >= pack.skinList.length ? { ...text, translations: move(text.translations) } : text));
  return { skinList, texts };
}

/** True when a skin may not become free: two other skins of the list are free already. */
export function exceedsFreeSkins(list: readonly Skin[], skin: Skin): boolean {
  return list.filter((entry) => entry.price === "free" && entry.file_path !== skin.file_path).length >= 2;
}

export interface SkinFormValues {
  skinName: string;
  model: Skin["model"];
  price: Skin["price"];
  skinPackName: string;
  skinPackVersion: string;
}

const SKIN_NAME = /^[A-Za-z0-9]+( [A-Za-z0-9]+)* *$/;

/** The form's messages (dictionary keys); none until the page has loaded. */
export function validateSkinForm(values: SkinFormValues, pageLoaded: boolean): Partial<Record<keyof SkinFormValues, string>> {
  const errors: Partial<Record<keyof SkinFormValues, string>> = {};
  if (!pageLoaded) return errors;
  if (values.skinName === "") errors.skinName = "pack.errors.nameRequired";
  else if (!SKIN_NAME.test(values.skinName)) errors.skinName = "pack.errors.skinNameInvalid";
  if (values.skinPackName.length < 3 || values.skinPackName.length > 30) errors.skinPackName = "pack.errors.packNameInvalid";
  if (values.skinPackVersion.trim() === "") errors.skinPackVersion = "pack.errors.versionRequired";
  else if (!isThreePartVersion(values.skinPackVersion)) errors.skinPackVersion = "pack.errors.versionInvalid";
  return errors;
}
