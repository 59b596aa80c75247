// Names of the skin files and of their localisation keys in a skin pack.
import type { Skin } from "@/store/model";

const NOT_IN_NAMES = /[^A-Za-z0-9_.-]/g;
const MODEL_PREFIX = /custom_|customSlim_/;

function cleanName(name: string): string {
  return name.trim().replace(/ /g, "_").replace(NOT_IN_NAMES, "");
}

/**
 * The file name of a skin texture: "custom_" (classic model) or "customSlim_" (slim) and the
 * cleaned name, or the cleaned name itself when it already carries one of those prefixes.
 * Only letters, digits, "_", "-" and "." survive, so no separator reaches a path, and the
 * name always ends in ".png".
 */
export function formatSkinFilePath(name: string, model: string): string {
  const base = MODEL_PREFIX.test(name) ? cleanName(name) : (model === "default" ? "custom_" : "customSlim_") + cleanName(name);
  const file = base.replace(/^\.+/, "");
  return file.toLowerCase().endsWith(".png") ? file : `${file}.png`;
}

/** The localisation name of a skin: the name without the model prefixes, cleaned. */
export function formatLocalizationSkinName(name: string): string {
  return cleanName(name.replace(/custom_|customSlim_/g, ""));
}

export interface SkinFileName {
  /** The texture's file name in "Content/skin_pack/". */
  texture: string;
  /** The skin's key in "skins.json" and in the language files. */
  localizationName: string;
}

function withSuffix(texture: string, suffix: number): string {
  return texture.replace(/\.png$/i, `_${suffix}.png`);
}

/**
 * The file and localisation names of every skin of a list, in list order. Two skins whose
 * names clean to the same file or localisation name get a numbered suffix, so that no skin's
 * image overwrites another's and every key of "skins.json" is its own.
 */
export function skinFileNames(skins: readonly Pick<Skin, "name" | "model">[]): SkinFileName[] {
  const usedTextures = new Set<string>();
  const usedKeys = new Set<string>();
  return skins.map(({ name, model }) => {
    const texture = formatSkinFilePath(name, model);
    // A name made only of dropped characters still needs a key of its own.
    const key = formatLocalizationSkinName(name) || "skin";
    let suffix = 1;
    let candidate: SkinFileName = { texture, localizationName: key };
    while (usedTextures.has(candidate.texture.toLowerCase()) || usedKeys.has(candidate.localizationName.toLowerCase())) {
      suffix += 1;
      candidate = { texture: withSuffix(texture, suffix), localizationName: `${key}_${suffix}` };
    }
    usedTextures.add(candidate.texture.toLowerCase());
    usedKeys.add(candidate.localizationName.toLowerCase());
    return candidate;
  });
}
