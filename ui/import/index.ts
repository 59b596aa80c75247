/**
 * Import of existing content: the content-layout analysis and the part readers.
 *
 *   analyzeSource({names, archive, sourcePath, isFolder})   both passes -> {packAnalysis, initialAnalyzeResult, refused}
 *   analyzeInitialLayout / analyzePackLayout / finishAnalysis  the passes one by one
 *   getImportTargetFolder(project, kind, "extract" | "copy")   the sub-folder of "out" for the content
 *   openImportArchive(path, unpackedPath)                    an archive on disk (nested packs unpacked by the host):
 *                                                            its entries and small texts, checked
 *   openArchive(path, source) / memorySource(bytes)          the same from any byte source
 *   importWorldPack / importDynamicWorldPack / importBehaviorPack / importResourcePack / importSkinPack
 *                                                            (paths, {archive, prefix, sourcePath}) -> ImporterResult
 *   readTextFiles(archive, names, prefix, sourcePath)        language files -> PackText[]
 *   getPackFile(archive, partPath, leftOut)                  the part's kept archive (entries the host extracts)
 *   unsanitizedPath(path, sourcePath, prefix, archive?)      the name of a recorded path in the source
 */
export type { AnalysedPackFolder, AnalysisArt, AnalysisArts, AnalysisIcon, InitialAnalyzeResult, PackAnalysis } from "@/store/model/types";
export type { ImportArchive } from "./archive";
export { ArchiveRefused, MAX_TEXT_BYTES, NestedArchiveRefused, type RefusalReason } from "./archive-limits";
export { analyzeSource, folderEntryNames, holdsOwnResourcePack, isImportable, type SourceAnalysis } from "./analyze";
export { analyzeInitialLayout, isWorldFile } from "./initial-layout";
export { analyzePackLayout, finishAnalysis, newPackAnalysis } from "./pack-layout";
export { checkForBehaviorPack, checkForDynamicWorld, checkForResourcePack } from "./manifest-checks";
export { getImportTargetFolder, type ImportTransfer } from "./target-folder";
export { buildEntryList, defaultPackName, hasControlCharacters, isMacLeftover, lastSegment, leavesItsFolder, type LeftOutEntry, type LeftOutReason } from "./entry-names";
export { memorySource, openArchive, openImportArchive } from "./open-archive";
export { readDirRecursive } from "./folder-listing";
export { readSourceText, unsanitizedPath } from "./source-files";
export { parseLangFile, readSkinTextFiles, readTextFiles } from "./text-files";
export { extractBehaviorManifest, extractManifest, extractResourceManifest, extractSkinPackManifest } from "./manifests";
export { extractSkinsJSON, getSkinDefaultName } from "./skins-json";
export {
  getPackFile,
  importBehaviorPack,
  importDynamicWorldPack,
  importResourcePack,
  importSkinPack,
  importWorldPack,
  type ImporterResult,
  type ReaderSource,
} from "./part-readers";
