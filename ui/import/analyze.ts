// Both passes of the content-layout analysis over one source.
import { LogManager } from "@/diagnostics";
import type { DirEntry } from "@/host";
import type { InitialAnalyzeResult, PackAnalysis } from "@/store/model/types";
import type { ImportArchive } from "./archive";
import { buildEntryList, defaultPackName, type LeftOutEntry } from "./entry-names";
import { analyzeInitialLayout, isWorldFile } from "./initial-layout";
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

const KIND_FOLDERS = ["behavior_packs/", "resource_packs/"];

/**
 * The folder an add-on was zipped in ("My Addon/", as Finder, Explorer and "zip -r" make it): every name lies
 * in it, it is no pack itself, and it holds packs, either one level down or in "behavior_packs/" and
 * "resource_packs/". Folders inside folders are taken together ("A/B/"). Null for any other content: worlds,
 * skin packs and the submission layout in a top folder have rules of their own.
 */
export function addonTopFolder(names: readonly string[]): string | null {
  if (names.length === 0 || names.some((name) => name.includes("Content/") || isWorldFile(name) || name.endsWith("skins.json"))) return null;
  let top = "";
  for (;;) {
    const first = names.find((name) => name.length > top.length)?.slice(top.length) ?? "";
    const cut = first.indexOf("/");
    if (cut <= 0) break;
    const folder = `${top}${first.slice(0, cut + 1)}`;
    if (KIND_FOLDERS.includes(first.slice(0, cut + 1)) || !names.every((name) => name.startsWith(folder) || name === top)) break;
    if (names.includes(`${folder}manifest.json`) || !names.some((name) => name.startsWith(folder) && name.endsWith("/manifest.json"))) break;
    top = folder;
  }
  return top === "" ? null : top;
}

/** The archive as seen from inside `folder`: the names below it, without it. */
function archiveWithin(archive: ImportArchive, folder: string): ImportArchive {
  return {
    path: archive.path,
    names: archive.names.filter((name) => name.startsWith(folder) && name !== folder).map((name) => name.slice(folder.length)),
    readText: (name) => archive.readText(folder + name),
    get refusal() {
      return archive.refusal;
    },
    keptArchive: (partPath, leftOut) => archive.keptArchive(folder + partPath, leftOut),
    close: () => archive.close(),
  };
}

/** The analysis' names of the source (manifests and language files) put back inside the top folder. */
function rootedInFolder(analysis: PackAnalysis, folder: string): void {
  const inFolder = (name: string) => (name === "" ? name : folder + name);
  for (const pack of [analysis.behaviorPack, analysis.resourcePack]) {
    pack.manifest = inFolder(pack.manifest);
    pack.langJson = inFolder(pack.langJson);
    pack.textFiles = pack.textFiles.map(inFolder);
  }
  for (const pack of analysis.leftOutPacks ?? []) pack.folder = folder + pack.folder;
  analysis.topFolder = folder;
}

export async function analyzeSource({ names, archive, sourcePath, isFolder }: AnalysisSource): Promise<SourceAnalysis> {
  const entries = buildEntryList(names);
  const packName = defaultPackName(sourcePath, isFolder);
  void LogManager.info(isFolder ? "|IMPORT| FOUND FOLDER DEFAULT PACK NAME" : "|IMPORT| FOUND ZIP FILE DEFAULT PACK NAME", packName);
  // An add-on zipped as its folder is analysed from inside that folder, which its packs land without.
  const topFolder = addonTopFolder(entries.names);
  const inner = topFolder ? entries.names.filter((name) => name !== topFolder).map((name) => name.slice(topFolder.length)) : entries.names;
  const innerArchive = topFolder && archive ? archiveWithin(archive, topFolder) : archive;
  const innerPath = topFolder && isFolder ? `${sourcePath}/${topFolder.slice(0, -1)}` : sourcePath;
  const { names: kept, leftOutPacks } = await selectPacks(inner, innerArchive, innerPath);
  if (leftOutPacks.length > 0) void LogManager.warn("|IMPORT| Packs left out: a project keeps one of each kind", leftOutPacks);
  const initialAnalyzeResult = await analyzeInitialLayout(kept, innerArchive, innerPath);
  void LogManager.info("|IMPORT| Initial analyze result", initialAnalyzeResult);
  const analysis = newPackAnalysis(initialAnalyzeResult, packName, sourcePath, isFolder);
  const packAnalysis = finishAnalysis(await analyzePackLayout(analysis, kept, initialAnalyzeResult, innerArchive));
  assignOwnTexts(packAnalysis);
  if (leftOutPacks.length > 0) packAnalysis.leftOutPacks = leftOutPacks;
  if (topFolder) rootedInFolder(packAnalysis, topFolder);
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
