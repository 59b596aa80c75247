import { create } from "zustand";
import { createI18nSlice } from "@/i18n";
import type { AppState } from "./app-state";
import { createProjectArtSlice } from "./art-slice";
import { createImportSlice } from "./import-slice";
import { createPackagingSlice } from "./packaging-slice";
import { createProjectSlice } from "./project-slice";
import { createSessionSlice } from "./session-slice";
import { createSettingsSlice } from "./settings-slice";
import { createSkinEditorSlice } from "./skin-editor-slice";

/** A new application store; the page has one (`useAppStore`), tests make their own. */
export function createAppStore() {
  return create<AppState>()((set, get) => ({
    ...createSessionSlice(set, get),
    ...createProjectSlice(set, get),
    ...createPackagingSlice(set, get),
    ...createProjectArtSlice(set, get),
    ...createSettingsSlice(set, get),
    ...createSkinEditorSlice(set, get),
    ...createImportSlice(set, get),
    ...createI18nSlice(set, get),
  }));
}

export const useAppStore = createAppStore();
