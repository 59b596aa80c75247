// Crash-report bridge: envelopes and breadcrumbs handed to the host's crash-report client. The crash-report
// plugin injects its own reporter rather than a binding of the global API, so these are sent by key.
import { invoke } from "./bridge";

/** `envelope` is the serialised body of one crash-report envelope; bytes travel as the request body. */
export function sendCrashEnvelope(envelope: string | Uint8Array): Promise<void> {
  return invoke<void>("plugin:sentry|envelope", typeof envelope === "string" ? { envelope } : envelope);
}

export function sendCrashBreadcrumb(breadcrumb: Record<string, unknown>): Promise<void> {
  return invoke<void>("plugin:sentry|breadcrumb", { breadcrumb });
}
