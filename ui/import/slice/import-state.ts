import type { LeftOutEntry } from "@/import/entry-names";
import type { InitialAnalyzeResult, PackAnalysis } from "@/store/model/types";

export const ImportStatus = {
  IMPORTING: 0,
  IMPORTED: 1,
  NOT_ALLOWED_TO_IMPORT: 2,
  ERROR_WHILE_IMPORTING: 3,
} as const;
export type ImportStatus = (typeof ImportStatus)[keyof typeof ImportStatus];

export interface ImportFlags {
  skinPack: boolean;
  addonPack: boolean;
  texturePack: boolean;
  worldPack: boolean;
  dynamicWorldPack: boolean;
  worldBehaviorPack: boolean;
  worldResourcePack: boolean;
  arts: boolean;
}

export interface ImportStatuses {
  skinPack: ImportStatus;
  addonPack: ImportStatus;
  texturePack: ImportStatus;
  worldPack: ImportStatus;
  dynamicWorldPack: ImportStatus;
  marketingArts: ImportStatus;
  storeArts: ImportStatus;
  worldBehaviorPack: ImportStatus;
  worldResourcePack: ImportStatus;
}

export interface ImportState {
  packAnalysis: PackAnalysis | null;
  initialAnalyzeResult: InitialAnalyzeResult | null;
  packFilePath: string | null;
  acceptedImport: boolean;
  fileLoaded: boolean;
  importing: boolean;
  importFlags: ImportFlags;
  importStatus: ImportStatuses;
  foundErrors: boolean;
  /** Entries of the source the import passes over (the analysis', then the host's own list once it extracted). */
  leftOutEntries: LeftOutEntry[];
  /** The open project's own analysis records, which the analysis replaced: a failed run puts them back. */
  openProjectAnalysis: OpenProjectAnalysis | null;
}

export interface OpenProjectAnalysis {
  uuid: string;
  packAnalysis: PackAnalysis | null;
  initialAnalyzeResult: InitialAnalyzeResult | null;
}

const NOT_ALLOWED = ImportStatus.NOT_ALLOWED_TO_IMPORT;

export const DEFAULT_IMPORT_STATE: Readonly<ImportState> = Object.freeze({
  packAnalysis: null,
  initialAnalyzeResult: null,
  packFilePath: null,
  acceptedImport: false,
  fileLoaded: false,
  importing: false,
  importFlags: Object.freeze({
    skinPack: false,
    addonPack: false,
    texturePack: false,
    worldPack: false,
    dynamicWorldPack: false,
    worldBehaviorPack: false,
    worldResourcePack: false,
    arts: false,
  }),
  importStatus: Object.freeze({
    skinPack: NOT_ALLOWED,
    addonPack: NOT_ALLOWED,
    texturePack: NOT_ALLOWED,
    worldPack: NOT_ALLOWED,
    dynamicWorldPack: NOT_ALLOWED,
    marketingArts: NOT_ALLOWED,
    storeArts: NOT_ALLOWED,
    worldBehaviorPack: NOT_ALLOWED,
    worldResourcePack: NOT_ALLOWED,
  }),
  foundErrors: false,
  leftOutEntries: [],
  openProjectAnalysis: null,
});

export function freshImportState(): ImportState {
  return {
    ...DEFAULT_IMPORT_STATE,
    importFlags: { ...DEFAULT_IMPORT_STATE.importFlags },
    importStatus: { ...DEFAULT_IMPORT_STATE.importStatus },
    leftOutEntries: [],
  };
}
