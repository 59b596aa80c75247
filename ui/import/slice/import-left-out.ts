// What the user reads about the entries an import passed over: how many, and the first few with the reason of each.
import { hasControlCharacters, type LeftOutEntry } from "@/import";
import type { LeftOutPack } from "@/store/model/types";

type Translate = (key: string, params?: Record<string, string>) => string;

/** How many entries the message names; the rest are counted. */
export const NAMED_ENTRIES = 3;
const LONGEST_NAME = 60;

function escaped(character: string): string {
  const code = character.codePointAt(0) ?? 0;
  return code <= 0xff ? `\\x${code.toString(16).toUpperCase().padStart(2, "0")}` : `\\u{${code.toString(16).toUpperCase()}}`;
}

/** A name as a message shows it: each control character written out (\x1B, \u{202E}), a long name cut in its middle. */
export function shownName(name: string): string {
  const text = [...name].map((character) => (hasControlCharacters(character) ? escaped(character) : character)).join("");
  if (text.length <= LONGEST_NAME) return text;
  const head = Math.floor((LONGEST_NAME - 1) / 2);
  return `${text.slice(0, head)}…${text.slice(text.length - (LONGEST_NAME - 1 - head))}`;
}

/** The translated notice of the entries left out; null when there are none. */
export function leftOutNotice(t: Translate, entries: readonly LeftOutEntry[]): string | null {
  if (entries.length === 0) return null;
  // The name goes in last, so that a name holding "{{reason}}" stays as it is.
  const named = entries
    .slice(0, NAMED_ENTRIES)
    .map((entry) => t("pack.warnings.import.leftOutEntry", { reason: t(`pack.warnings.import.leftOutReason.${entry.reason}`), name: shownName(entry.name) }))
    .join(", ");
  if (entries.length === 1) return t("pack.warnings.import.leftOutOne", { names: named });
  const count = String(entries.length);
  if (entries.length <= NAMED_ENTRIES) return t("pack.warnings.import.leftOutMany", { count, names: named });
  return t("pack.warnings.import.leftOutMore", { count, more: String(entries.length - NAMED_ENTRIES), names: named });
}

/** The translated warning of the packs a project does not keep; null when every pack is kept. */
export function leftOutPacksWarning(t: Translate, packs: readonly LeftOutPack[] | undefined): string | null {
  if (!packs || packs.length === 0) return null;
  const named = packs.map((pack) => t(`pack.import.leftOutPack.${pack.kind}`, { name: shownName(pack.folder) })).join(", ");
  return t("pack.import.leftOutPacks", { packs: named });
}
