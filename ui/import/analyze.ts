// Both passes of the content-layout analysis over one source.
import { LogManager } from "@/diagnostics";
import type { DirEntry } from "@/host";
import type { InitialAnalyzeResult, PackAnalysis } from "@/store/model/types";
import type { ImportArchive } from "./archive";
import { buildEntryList, defaultPackName, type LeftOutEntry } from "./entry-names";
import { analyzeInitialLayout } from "./initial-layout";
import { analyzePackLayout, finishAnalysis, newPackAnalysis } from "./pack-layout";
import { assignOwnTexts, selectPacks } from "./pack-selection";

export interface SourceAnalysis {
  packAnalysis: PackAnalysis;
  initialAnalyzeResult: InitialAnalyzeResult;
  /** Entries passed over because they could lead outside the imported content or hide what they are. */
  refused: LeftOutEntry[];
}

/** The file names of a folder listing; symbolic links are passed over like names that lead outside. */
export function folderEntryNames(listing: readonly DirEntry[]): { names: string[]; links: LeftOutEntry[] } {
  return {
    names: listing.filter((entry) => entry.isFile && !entry.isSymlink).map((entry) => entry.name),
    links: listing.filter((entry) => entry.isSymlink).map((entry) => ({ name: entry.name, reason: "link" })),
  };
}

export interface AnalysisSource {
  /** Entry names: the archive's, or the folder's file names. */
  names: readonly string[];
  archive: ImportArchive | null;
  sourcePath: string;
  isFolder: boolean;
}

export async function analyzeSource({ names, archive, sourcePath, isFolder }: AnalysisSource): Promise<SourceAnalysis> {
  const entries = buildEntryList(names);
  const packName = defaultPackName(sourcePath, isFolder);
  void LogManager.info(isFolder ? "|IMPORT| FOUND FOLDER DEFAULT PACK NAME" : "|IMPORT| FOUND ZIP FILE DEFAULT PACK NAME", packName);
  const { names: kept, leftOutPacks } = await selectPacks(entries.names, archive, sourcePath);
  if (leftOutPacks.length > 0) void LogManager.warn("|IMPORT| Packs left out: a project keeps one of each kind", leftOutPacks);
  const initialAnalyzeResult = await analyzeInitialLayout(kept, archive, sourcePath);
  void LogManager.info("|IMPORT| Initial analyze result", initialAnalyzeResult);
  const analysis = newPackAnalysis(initialAnalyzeResult, packName, sourcePath, isFolder);
  const packAnalysis = finishAnalysis(await analyzePackLayout(analysis, kept, initialAnalyzeResult, archive));
  assignOwnTexts(packAnalysis);
  if (leftOutPacks.length > 0) packAnalysis.leftOutPacks = leftOutPacks;
  void LogManager.info("|IMPORT| Resulted analyze result", packAnalysis);
  return { packAnalysis, initialAnalyzeResult, refused: entries.refused };
}

/** True when the analysis found a world's or an add-on's own resource pack, not only a texture pack. */
export function holdsOwnResourcePack(analysis: PackAnalysis): boolean {
  return (analysis.hasResourcePack && !analysis.isTexturePack) || analysis.worldResourcePack != null;
}

/** True when the analysis found anything the import can take. */
export function isImportable(analysis: PackAnalysis): boolean {
  return analysis.isWorldPack || analysis.isSkinPack || analysis.isTexturePack || analysis.isDynamicWorldPack || analysis.isAddonPack || analysis.isResourcePack;
}
