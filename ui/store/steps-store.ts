import { create } from "zustand";
import { getSidebarSteps, type WorldParts } from "./model/routes";
import type { SidebarSteps } from "./model/types";

export interface StepsState {
  sidebarSteps: SidebarSteps;
  steps: number;
  currentStep: number;
  setSidebarSteps: (packType?: string | null, parts?: WorldParts) => void;
  setCurrentStep: (index: number) => void;
  setDefaultState: () => void;
}

export const useStepsStore = create<StepsState>()((set) => ({
  sidebarSteps: { title: [], stepsPath: [] },
  steps: 0,
  currentStep: 0,
  setSidebarSteps: (packType, parts) => {
    const sidebarSteps = getSidebarSteps(packType, parts);
    set({ sidebarSteps, steps: sidebarSteps.stepsPath.length });
  },
  setCurrentStep: (index) => set({ currentStep: index }),
  setDefaultState: () => set({ sidebarSteps: { title: ["packType"], stepsPath: ["/"] }, currentStep: 0 }),
}));

/** Index of a path among the routes, trying it with a final "/" first; -1 when absent. */
export function findStepIndex(path: string, routes: readonly string[]): number {
  const withSlash = path.endsWith("/") ? path : `${path}/`;
  const index = routes.indexOf(withSlash);
  return index !== -1 ? index : routes.indexOf(path);
}

function currentPath(): string | undefined {
  return typeof window === "undefined" ? undefined : window.location?.pathname;
}

/** The step of the page the user is on among the routes, 0 when it is not among them. */
export function stepIndexOfRoute(routes: readonly string[], path: string | undefined = currentPath()): number {
  if (path === undefined) return 0;
  return Math.max(findStepIndex(path, routes), 0);
}
