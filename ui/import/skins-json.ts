// "skins.json" of an imported skin pack, and the display names of its skins.
import type { PackText, SkinsJson, SkinsJsonEntry } from "@/store/model/types";
import { getDefaultLangIndex } from "@/store/texts";
import type { ImportArchive } from "./archive";
import { parsePackJson } from "./pack-json";
import { readSourceText } from "./source-files";

const EMPTY_SKINS_JSON = (): SkinsJson => ({ localization_name: "", serialize_name: "", skins: [] });

const text = (value: unknown) => (typeof value === "string" ? value : "");

/** The file's skins and names; any failure gives empty names and no skins. */
export async function extractSkinsJSON(archive: ImportArchive | null, path: string, sourcePath: string): Promise<SkinsJson> {
  try {
    const read = await readSourceText(archive, path, sourcePath);
    if (read === null) throw new Error(`skins.json not found in ${path}`);
    const parsed = parsePackJson(read) as Partial<Record<keyof SkinsJson, unknown>>;
    if (!Array.isArray(parsed.skins)) return EMPTY_SKINS_JSON();
    return {
      skins: parsed.skins.filter((skin): skin is SkinsJsonEntry => typeof skin === "object" && skin !== null),
      serialize_name: text(parsed.serialize_name),
      localization_name: text(parsed.localization_name),
    };
  } catch {
    return EMPTY_SKINS_JSON();
  }
}

/**
 * The skin's name from the default language's file, English else the first ("skin.<pack>.<skin>"), else its
 * localisation name. Archives list their language files in any order: the first may be another language's.
 */
export function getSkinDefaultName(texts: PackText[] | null | undefined, skinName: string, packName: string): string {
  const key = `skin.${packName}.${skinName}`;
  return texts?.[getDefaultLangIndex(texts)]?.translations.find((translation) => translation.key === key)?.value ?? skinName;
}
