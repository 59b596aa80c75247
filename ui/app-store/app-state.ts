import type { ArtSlice } from "@/art/slice/art-slice";
import type { SkinEditorSlice } from "@/editors/skin-editor/skin-editor-slice";
import type { I18nSlice } from "@/i18n";
import type { ImportSlice } from "@/import/slice/import-slice";
import type { PackagingSlice } from "@/packaging/packaging-slice";
import type { ProjectSlice, SessionSlice, SettingsSlice } from "@/store/slice-types";

/** Every member of the application store. */
export type AppState = SessionSlice & ProjectSlice & PackagingSlice & ArtSlice & SettingsSlice & SkinEditorSlice & ImportSlice & I18nSlice;
