// Why one of the host's file commands failed. The commands answer true when done, and in its place this shape:
// a reason the dictionaries name under "bw.hostReason" ("no_space", "damaged_entry", ...) and the values its text
// names (the entry at fault, the sizes), each a text.

export interface HostFailure {
  reason: string;
  values: Record<string, string>;
}

/** What a file command answers: true when done, else why not. */
export type HostOutcome = true | HostFailure;

/** A failure without a reason the host named: a plain false, a rejection, an answer of another shape. */
export const UNKNOWN_FAILURE: HostFailure = { reason: "unknown", values: {} };

function textValues(values: unknown): Record<string, string> {
  if (!values || typeof values !== "object") return {};
  return Object.fromEntries(Object.entries(values).filter((entry): entry is [string, string] => typeof entry[1] === "string"));
}

/** The failure a command's answer tells; null when it answered true. */
export function hostFailureOf(answer: unknown): HostFailure | null {
  if (answer === true) return null;
  if (!answer || typeof answer !== "object" || typeof (answer as { reason?: unknown }).reason !== "string") return UNKNOWN_FAILURE;
  const { reason, values } = answer as { reason: string; values?: unknown };
  return { reason, values: textValues(values) };
}

/** The command's answer as an outcome; a rejection (malformed arguments) stays one. */
export async function outcomeOf(answer: Promise<unknown>): Promise<HostOutcome> {
  return hostFailureOf(await answer) ?? true;
}
