// Records the import's actions pass between them.
import type { DirEntry } from "@/host";
import type { InitialAnalyzeResult } from "@/import";
import type { AddonPack, PackAnalysis, PackPart, SkinPack, WorldPack } from "./model/types";

/** The chosen file, under its own name; its bytes stay on disk. */
export interface NamedFile {
  name: string;
}

export type ImportSource =
  | { file: NamedFile; filePath: string; isFolder: false }
  | { folder: DirEntry[]; folderPath: string; isFolder: true };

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
