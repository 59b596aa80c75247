// The import slice's members, and the records its actions pass between them.
import type { SkinEditorState } from "@/editors/skin-editor/skin-editor-state";
import type { DirEntry, HostOutcome } from "@/host";
import type { I18nSlice } from "@/i18n";
import type { ImportArchive, ImporterResult, InitialAnalyzeResult } from "@/import";
import type { AddonPack, ImportKind, PackAnalysis, PackPart, Project, SkinPack, WorldPack } from "@/store/model/types";
import type { ProjectSlice, SessionSlice, SettingsSlice } from "@/store/slice-types";
import type { ImportFlags, ImportState, ImportStatus, ImportStatuses } from "./import-state";

/** The chosen file, under its own name; its bytes stay on disk. */
export interface NamedFile {
  name: string;
}

export type ImportSource = { file: NamedFile; filePath: string; isFolder: false } | { folder: DirEntry[]; folderPath: string; isFolder: true };

export interface ImportedParts {
  skinPack: SkinPack | null;
  worldPack: WorldPack | null;
  dynamicWorldPack: WorldPack | null;
  texturePack: PackPart | null;
  addonPack: AddonPack | null;
}

export interface ImportResult {
  packAnalysis: PackAnalysis | null;
  initialAnalyzeResult: InitialAnalyzeResult | null;
  error: { message: string } | null;
  /** Translated: how many entries of the source were not imported, and the first few; null when none were. */
  notice: string | null;
}

export interface AnalyzedImport {
  packAnalysis: PackAnalysis;
  initialAnalyzeResult: InitialAnalyzeResult;
}

/** The step an import is at, for the dialog's progress; `percent` where the step can tell. */
export type ImportStep = "reading" | "analyzing" | "readingParts" | "copying" | "extracting" | "loadingArt" | "saving";
export interface ImportProgress {
  step: ImportStep;
  percent: number | null;
}

export interface PartActions {
  importSkinPack: (analysis: PackAnalysis | null) => Promise<ImporterResult<SkinPack>>;
  importWorldPack: (analysis: PackAnalysis | null) => Promise<ImporterResult<PackPart>>;
  importDynamicWorldPack: (analysis: PackAnalysis | null) => Promise<ImporterResult<PackPart>>;
  importBehaviorPack: (analysis: PackAnalysis | null) => Promise<ImporterResult<PackPart>>;
  importResourcePack: (analysis: PackAnalysis | null) => Promise<ImporterResult<PackPart>>;
  /** The world's own resource pack of content that also holds a texture pack. */
  importWorldResourcePack: (analysis: PackAnalysis | null) => Promise<ImporterResult<PackPart>>;
  importTexturePack: (analysis: PackAnalysis | null) => Promise<ImporterResult<PackPart>>;
}

export interface ImportSlice extends PartActions {
  importState: ImportState;
  /** The archive of the current source, held until the next analysis replaces it; null for a folder. */
  importedZipFile: ImportArchive | null;
  initialAnalyzeResult: null;
  finishingUnzipping: boolean;
  importProgress: ImportProgress | null;
  openFileOrFolder: (kind: ImportKind, folder: boolean) => Promise<boolean>;
  analyzePackFile: (source: ImportSource, kind: ImportKind) => Promise<AnalyzedImport>;
  importPack: (kind: ImportKind, analysis?: PackAnalysis | null, initial?: InitialAnalyzeResult | null) => Promise<ImportResult>;
  finishImportPackFile: (analysis: PackAnalysis | null, parts: ImportedParts, initial: InitialAnalyzeResult | null, kind: ImportKind) => Promise<Project | null>;
  /** True once the content is in the work tree, else why not. */
  cloneFolderProject: (kind: ImportKind) => Promise<HostOutcome>;
  unzipProject: (kind: ImportKind) => Promise<HostOutcome>;
  /** Loads the arts and skins of the imported project from the work tree. */
  fixArts: () => Promise<void>;
  finishUnzipping: () => Promise<boolean>;
  importProject: (project: Project, kind: ImportKind) => Promise<Project>;
  // Even the setters answer a promise: before the import code has loaded, they run once it is there.
  setImportFlag: (flag: keyof ImportFlags, value: boolean) => Promise<void>;
  setImportFlags: (flags: Partial<ImportFlags>) => Promise<void>;
  setImportStatus: (item: keyof ImportStatuses, status: ImportStatus) => Promise<void>;
  setImportValue: <K extends keyof ImportState>(key: K, value: ImportState[K]) => Promise<void>;
  resetImport: () => Promise<void>;
  getImportState: () => Promise<ImportState>;
}

// The slice's members are members of the application store.
declare module "@/store/app-state" {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- the declaration merges the slice in
  interface AppState extends ImportSlice {}
}

/** The members of the store the import reads and calls. */
export type ImportNeeds = ImportSlice & SessionSlice & ProjectSlice & SettingsSlice & I18nSlice & SkinEditorState;
