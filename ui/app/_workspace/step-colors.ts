import type { StepCheck } from "./step-checks";

export type StepState = "current" | "passed" | "warning" | "ahead";

/**
 * How a step button shows step `index` while the user is on `current`: a step already passed whose
 * check fails warns; a step without a check (or not yet checked) never does.
 */
export function stepState(index: number, current: number, check: StepCheck): StepState {
  if (index === current) return "current";
  if (index > current) return "ahead";
  return check === false ? "warning" : "passed";
}

export const STEP_BUTTON_CLASS: Record<StepState, string> = {
  current: "bg-raspberry",
  passed: "bg-raspberry",
  warning: "bg-yellow-500",
  ahead: "bg-night-skye",
};

/** The connector after a step has the step's colour, except after the current step. */
export function connectorClass(state: StepState): string {
  return state === "current" ? "bg-night-skye" : STEP_BUTTON_CLASS[state];
}
