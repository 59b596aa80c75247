// Every member of the application store. The store's own slices and the dictionary's stand here; each
// feature adds its slice where it defines it (`declare module "@/store/app-state"`), so that the store,
// on which the features build, never imports one. The composition root makes a store of the whole.
import type { I18nSlice } from "@/i18n";
import type { ProjectSlice, SessionSlice, SettingsSlice } from "./slice-types";

export interface AppState extends SessionSlice, ProjectSlice, SettingsSlice, I18nSlice {}
