// The host refuses to package a work tree whose names cannot all be unpacked everywhere; this says which.
import type { PackageRefusal } from "@/host";
import type { TranslationParams } from "@/i18n";

type Translate = (key: string, params?: TranslationParams) => string;

/** The names at fault when the host refused the tree for them, else undefined. */
export function unportableNamesOf(answer: unknown): string[][] | undefined {
  const refusal = answer as PackageRefusal | null;
  if (typeof refusal !== "object" || refusal?.reason !== "names_not_portable" || !Array.isArray(refusal.names)) return undefined;
  return refusal.names.filter((group) => Array.isArray(group) && group.length > 0);
}

/** The translated reason: each group of names that are one file joined by " / ", the groups by ", ". */
export function unportableNamesText(t: Translate, names: string[][]): string {
  return t("pack.errors.packaging.namesNotPortable", { names: names.map((group) => group.join(" / ")).join(", ") });
}
