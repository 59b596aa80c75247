// Language files (".lang") of an imported part.
import { LogManager } from "@/diagnostics";
import type { ManifestHeader, PackText } from "@/store/model/types";
import { isEnglishText } from "@/store/texts";
import type { ImportArchive } from "./archive";
import { lastSegment } from "./entry-names";
import { readSourceText, unsanitizedPath } from "./source-files";

export interface TextFileOptions {
  /** The skin pack's variant: a "skinpack." key names the pack. */
  skinPack?: boolean;
  /** Log each file read from a folder (the behaviour and resource pack readers do). */
  logReads?: boolean;
}

/** Key and value of a language-file line; null for a line without "=". The value runs to the line's end. */
export function parseLangLine(line: string): { key: string; value: string } | null {
  const at = line.indexOf("=");
  if (at < 0) return null;
  return { key: line.slice(0, at).trim(), value: line.slice(at + 1).trim() };
}

/** "skinpack.<pack>" names the pack; longer keys such as "skinpack.<pack>.by" (the author) do not. */
const isSkinPackNameKey = (key: string) => /^skinpack\.[^.]+$/.test(key);

export function parseLangFile(language: string, text: string, skinPack = false): PackText {
  const packText: PackText = { packTextLanguage: language, packName: "", packDescription: "", translations: [] };
  for (const line of text.split("\n")) {
    const entry = parseLangLine(line);
    if (!entry) continue;
    const { key, value } = entry;
    if (key === "pack.name") packText.packName = value;
    else if (key === "pack.description") packText.packDescription = value;
    else if (skinPack && isSkinPackNameKey(key)) packText.packName = value;
    else if (key !== "" && value !== "") packText.translations.push({ key, value });
  }
  return packText;
}

/** The texts of the recorded language files, in their order; files that cannot be read are passed over. */
export async function readTextFiles(
  archive: ImportArchive | null,
  textFiles: readonly string[],
  prefix: string | null,
  sourcePath: string,
  options: TextFileOptions = {},
): Promise<PackText[]> {
  const texts: PackText[] = [];
  for (const recorded of textFiles) {
    try {
      const name = await unsanitizedPath(recorded, sourcePath, prefix, archive);
      if (!archive && options.logReads) void LogManager.info("|IMPORT| Reading text file", `${sourcePath}/${name}`);
      const text = await readSourceText(archive, name, sourcePath);
      if (text === null) continue;
      texts.push(parseLangFile(lastSegment(recorded), text, options.skinPack));
    } catch (error) {
      void LogManager.error("[ERROR] [importer] [readTextFiles] → Error reading text file " + recorded, error);
    }
  }
  return texts;
}

/** The skin pack's variant of `readTextFiles`. */
export function readSkinTextFiles(archive: ImportArchive | null, textFiles: readonly string[], prefix: string | null, sourcePath: string) {
  return readTextFiles(archive, textFiles, prefix, sourcePath, { skinPack: true });
}

const MANIFEST_TEXTS = [
  { member: "name", field: "packName", key: "pack.name" },
  { member: "description", field: "packDescription", key: "pack.description" },
] as const;

/**
 * The texts with what the manifest's header names: a header value that is a key of the language
 * files reads from them; any other value is a literal text, taken as the English name or
 * description when no English language file gives one.
 */
export function withManifestTexts(
  texts: readonly PackText[],
  header: ManifestHeader | undefined,
  members: readonly ("name" | "description")[] = ["name", "description"],
): PackText[] {
  let result = texts.map((text) => ({ ...text }));
  for (const { member, field, key } of MANIFEST_TEXTS.filter((entry) => members.includes(entry.member))) {
    const value = header?.[member];
    if (typeof value !== "string" || value.trim() === "" || value === key) continue;
    const keyed = result.some((text) => text.translations.some((line) => line.key === value));
    if (keyed) {
      for (const text of result) {
        const line = text.translations.find((entry) => entry.key === value);
        if (line && text[field] === "") text[field] = line.value;
      }
      continue;
    }
    if (!result.some(isEnglishText)) result = [...result, { packTextLanguage: "en_US.lang", packName: "", packDescription: "", translations: [] }];
    for (const text of result) if (isEnglishText(text) && text[field] === "") text[field] = value.trim();
  }
  return result;
}
