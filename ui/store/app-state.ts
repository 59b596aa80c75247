import type { StoreApi } from "zustand";
import type { SessionSlice } from "./session-slice";
import type { ProjectSlice } from "./project-slice";
import type { ArtSlice } from "./art-slice";
import type { SettingsSlice } from "./settings-slice";
import type { I18nSlice } from "@/i18n";
import type { ImportSlice } from "./import-slice";
import type { PackagingSlice } from "./packaging-slice";
import type { SkinEditorSlice } from "./skin-editor-slice";

/** Every member of the application store. */
export type AppState = SessionSlice & ProjectSlice & PackagingSlice & ArtSlice & SettingsSlice & SkinEditorSlice & ImportSlice & I18nSlice;

export type AppSet = StoreApi<AppState>["setState"];
export type AppGet = StoreApi<AppState>["getState"];
export type SliceCreator<T> = (set: AppSet, get: AppGet) => T;
