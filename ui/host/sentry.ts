// Crash-report bridge: envelopes and breadcrumbs handed to the host's crash-report client.
import { invoke } from "./bridge";

/** `envelope` is the serialised body of one crash-report envelope. */
export function sendCrashEnvelope(envelope: string): Promise<void> {
  return invoke<void>("plugin:sentry|envelope", { envelope });
}

export function sendCrashBreadcrumb(breadcrumb: Record<string, unknown>): Promise<void> {
  return invoke<void>("plugin:sentry|breadcrumb", { breadcrumb });
}
