// A save that failed is told at once, with its reason; the edit stays in the store and the next save writes it.
// The host's file commands fail with the system's text and its code: "No space left on device (os error 28): …".
import { toast } from "sonner";
import type { I18nSlice } from "@/i18n";

const REASON_OF_CODE: Partial<Record<number, string>> = {
  28: "bw.hostReason.no_space", // ENOSPC
  122: "bw.hostReason.no_space", // EDQUOT
  1: "bw.hostReason.not_allowed", // EPERM
  13: "bw.hostReason.not_allowed", // EACCES
  30: "bw.hostReason.read_only", // EROFS
};

export const SAVE_FAILED_TOAST = "save-failed";

/** The text of a failure as the host gave it. */
export function failureText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === "string" ? error : String(error);
}

/** The reason of a failed save in the user's language; the host's own text when no translation names it. */
export function saveFailureReason(t: I18nSlice["t"], error: unknown): string {
  const text = failureText(error);
  const code = /\(os error (\d+)\)/.exec(text)?.[1];
  const key = code === undefined ? undefined : REASON_OF_CODE[Number(code)];
  return key ? t(key) : text;
}

/** Shows the failure; one toast however many saves fail in a row. */
export function showSaveFailure(t: I18nSlice["t"], reason: string): void {
  toast.error(t("bw.saving.failed", { reason }), { id: SAVE_FAILED_TOAST, duration: 10_000 });
}
