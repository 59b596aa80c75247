import type { StoreApi } from "zustand";
import type { AppState } from "./app-state";

/**
 * The store's loading sequence at page start: the settings, then this run's
 * session record, then the purge of old projects with the loaded number of days.
 */
export async function startStore(store: Pick<StoreApi<AppState>, "getState">): Promise<void> {
  const state = () => store.getState();
  const steps: Array<[string, () => Promise<void>]> = [
    ["loadSettings", () => state().loadSettings()],
    ["loadSession", () => state().loadSession()],
    ["purgeOldProjects", () => state().purgeOldProjects()],
  ];
  // A step that fails is reported and the start goes on: the pages come up with what could be loaded.
  for (const [name, step] of steps) {
    try {
      await step();
    } catch (error) {
      state().addError(`[start] [startStore] → ${name} failed | `, error);
    }
  }
}
