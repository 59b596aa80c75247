// The texts of why a host command failed: the caller's message followed by the translated reason.
import type { HostFailure } from "@/host";
import type { TranslationParams } from "./translate";

type Translate = (key: string, params?: TranslationParams) => string;

/** The reason's own text; null for a reason no dictionary names (a plain false, a rejection). */
export function hostReasonText(t: Translate, failure: HostFailure): string | null {
  // The archive refusals are the page reader's own, and keep their one text.
  for (const key of [`bw.hostReason.${failure.reason}`, `pack.errors.import.refusal.${failure.reason}`]) {
    const text = t(key, failure.values);
    if (text !== key) return text;
  }
  return null;
}

/** `message` (translated) followed by the translated reason of `failure`; the message alone when none is named. */
export function withHostReason(t: Translate, message: string, failure: HostFailure | null): string {
  const reason = failure ? hostReasonText(t, failure) : null;
  // The reason ends the sentence, so the message gives up its own full stop.
  return reason ? t("bw.hostReason.withReason", { message: message.replace(/\.$/, ""), reason }) : message;
}
