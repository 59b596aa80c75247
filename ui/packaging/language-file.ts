// Language files (".lang") and "languages.json" of a pack's "texts" folder.
import type { PackText, Translation } from "@/store/model";
import { toSubmissionJson } from "./submission-json";

/**
 * The file name of a text's language file: its language with ".lang" appended unless present.
 * Only the last path segment of the language counts, so an imported name never leads out of
 * the "texts" folder; null when nothing usable remains.
 */
export function languageFileName(packTextLanguage: string): string | null {
  const last = packTextLanguage.split(/[\\/]/).pop()?.trim() ?? "";
  if (last === "" || last === "." || last === ".." || last === ".lang") return null;
  return last.endsWith(".lang") ? last : `${last}.lang`;
}

/** The language name of a language file: its file name with every ".lang" removed. */
export function languageName(fileName: string): string {
  return fileName.replace(/\.lang/g, "");
}

const line = (key: string, value: string) => `${key.trim()}=${value.trim()}\n`;

/** A world, behaviour-pack or resource-pack language file: name, description, translations. */
export function packLanguageText(text: PackText): string {
  return (
    line("pack.name", text.packName ?? "") +
    line("pack.description", text.packDescription ?? "") +
    (text.translations ?? []).map((entry: Translation) => line(entry.key, entry.value)).join("")
  );
}

/**
 * A texture pack's language file: its name and description lines, then every other line the pack
 * brought (entity and item names), without a final line break.
 */
export function textureLanguageText(text: PackText): string {
  const lines = [`pack.name=${(text.packName ?? "").trim()}`, `pack.description=${(text.packDescription ?? "").trim()}`];
  for (const entry of text.translations ?? []) lines.push(`${entry.key.trim()}=${entry.value.trim()}`);
  return lines.join("\n");
}

export interface SkinLine {
  localizationName: string;
  /** The skin's display name in this language. */
  value: string;
}

/** A skin pack's language file: the pack's name, then one line per skin. */
export function skinLanguageText(packName: string, text: PackText, skins: readonly SkinLine[]): string {
  // The pack's own further lines ("skinpack.<pack>.by", its author) follow it under its new key.
  const packLines = (text.translations ?? []).flatMap((entry) => {
    const member = /^skinpack\.[^.]+\.(.+)$/.exec(entry.key.trim())?.[1];
    return member ? [line(`skinpack.${packName}.${member}`, entry.value)] : [];
  });
  return line(`skinpack.${packName}`, text.packName ?? "") + packLines.join("") + skins.map((skin) => line(`skin.${packName}.${skin.localizationName}`, skin.value)).join("");
}

/** "languages.json": the language names in the order of the written files. */
export function languagesJson(fileNames: readonly string[]): string {
  return toSubmissionJson(fileNames.map(languageName));
}
