// The host refuses to package a work tree whose names cannot all be unpacked everywhere; this says which.
import type { PackageRefusal } from "@/host";
import type { TranslationParams } from "@/i18n";

type Translate = (key: string, params?: TranslationParams) => string;

/** The translated reason when the host refused the tree for its names, naming them; else undefined. */
export function unportableNamesReason(t: Translate, answer: unknown): string | undefined {
  const refusal = answer as PackageRefusal | null;
  const names = refusal?.values?.names;
  if (typeof refusal !== "object" || refusal?.reason !== "names_not_portable" || typeof names !== "string") return undefined;
  return t("bw.hostReason.names_not_portable", { names });
}
