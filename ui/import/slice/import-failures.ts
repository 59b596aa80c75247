// What the user reads when an import stops for a reason that is no fault of the chosen file.
import type { ImportStep } from "./import-types";

/** The steps an import can stop in: its progress steps, and the wait for the session before them. */
export type FailedStep = ImportStep | "session";

/** The host named no session in time: the import has no folder for what it unpacks. */
export class SessionNotReady extends Error {
  constructor() {
    super("The host named no session uuid in time");
  }
}

type Translate = (key: string, params?: Record<string, string>) => string;

/** The translated message of an import that stopped in `step`. */
export function stepFailedMessage(t: Translate, step: FailedStep): string {
  return t("pack.errors.import.stepFailed", { step: t(`pack.errors.import.step.${step}`) });
}
