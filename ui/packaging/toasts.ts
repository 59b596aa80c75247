// The toasts of a packaging run. Messages are dictionary keys; a few guard results carry plain
// text, which is shown through the dictionary text it stands for.
import { toast } from "sonner";
import { withHostReason, type TranslationParams } from "@/i18n";
import type { PackResult } from "./pack-result";

type Translate = (key: string, params?: TranslationParams) => string;

const PLAIN_TEXTS: Readonly<Record<string, [string, string?]>> = {
  "Pack type is NONE": ["pack.errors.noPack"],
  "Project not found": ["pack.errors.noPack"],
  "Project or World Pack is null": ["pack.errors.packaging.contentNotImported", "bw.worldPack"],
  "Project or Dynamic World Pack is null": ["pack.errors.packaging.contentNotImported", "bw.dynamicWorldPack"],
  "Project or Addon Pack is null": ["pack.errors.packaging.contentNotImported", "project.addOn"],
  "Project or Skin Pack is null": ["pack.errors.skinPackUndefined"],
  "Project or Texture Pack is null": ["pack.errors.resourcePackUndefined"],
};

/** The translated text of a failed check or writer, its part name filled in and the host's reason after it. */
export function resultText(t: Translate, result: PackResult): string {
  const [key, type] = PLAIN_TEXTS[result.message ?? ""] ?? [result.message ?? "pack.errors.packagedWentWrong", result.type];
  return withHostReason(t, t(key, { type: type ? t(type) : "" }), result.failure ?? null);
}

/** An error toast that names the Build Logs, where the run lists every problem. */
export function errorToast(t: Translate, text: string, id?: string): void {
  toast.error(text, { id, closeButton: true, description: t("pack.errors.packaging.seeBuildLogs") });
}
