import type { StoreApi } from "zustand";
import type { AppState } from "./app-state";

/**
 * The store's loading sequence at page start: the settings, then this run's
 * session record, then the purge of old projects with the loaded number of days.
 */
export async function startStore(store: Pick<StoreApi<AppState>, "getState">): Promise<void> {
  await store.getState().loadSettings();
  await store.getState().loadSession();
  await store.getState().purgeOldProjects();
}
