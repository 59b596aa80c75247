import type { StoreApi } from "zustand";
import type { AppState } from "@/app-store";
import { loadMasks } from "@/art/skins/masks";
import { handleUIError } from "../_errors/report";

type Store = Pick<StoreApi<AppState>, "getState">;

/** The pages may be shown once a dictionary or the settings are in the store. */
export function canShowPages(state: Pick<AppState, "loaded" | "isLanguageLoaded">): boolean {
  return state.loaded || state.isLanguageLoaded;
}

/**
 * The start-up loading, once per document: the skin masks in the background, the settings, then the
 * session record. `onSettingsLoaded` runs as soon as the settings load has completed. A settings load
 * that fails is reported and falls back to English, so the pages still open and work.
 */
export async function runStartupSequence(store: Store, onSettingsLoaded: () => void): Promise<void> {
  const state = store.getState();
  loadMasks();
  try {
    await state.loadSettings();
    onSettingsLoaded();
  } catch (error) {
    // English first, so the error toast is readable.
    if (!store.getState().isLanguageLoaded) await store.getState().changeLanguage("en", false);
    handleUIError("[StartupGate] [loadSettings] → The settings could not be loaded", error);
  }
  await store.getState().loadSession();
}
