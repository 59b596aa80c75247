// Bringing imported content into the project's work tree through the host's copy and extraction commands.
import { LogManager } from "@/diagnostics";
import { copyFolderCommand, extractImportArchive, fs, hasHostBridge, keepArchiveCopy, path as hostPath, UNKNOWN_FAILURE, type HostFailure, type HostOutcome } from "@/host";
import { getImportTargetFolder, leavesItsFolder, type ImportTransfer, type LeftOutEntry, type LeftOutReason } from "@/import";
import { isKeptArchive, type ImportKind, type PackPart, type Project } from "@/store/model/types";
import { workTreePath } from "@/store/paths";

/** The folder inside "Projects/<uuid>/out" that receives the content, created when missing. */
export async function importTargetPath(project: Project, kind: ImportKind, transfer: ImportTransfer): Promise<string> {
  const target = await workTreePath(project.uuid, getImportTargetFolder(project, kind, transfer));
  if (!(await fs.exists(target))) await fs.mkdir(target, { recursive: true });
  return target;
}

interface Renaming {
  pathToReplace: string | null;
  bpFolderName?: string;
  rpFolderName?: string;
}

/** The folders of the packs the project does not keep ("A/B/"), named from the source's top. */
function leftOutFoldersOf(project: Project): string[] {
  return (project.packAnalysis?.leftOutPacks ?? []).map((pack) => `${pack.folder}/`);
}

/** The names the host rewrites entries with; taken from the content, so none may lead outside. */
function renamingOf(project: Project): Renaming {
  // The prefixes the analysis records for an add-on are no part of its stored names; its top folder is.
  const { topFolder } = project.packAnalysis!;
  const pathToReplace = topFolder ?? project.packAnalysis!.pathToReplace;
  const { mcAddonBPFolderName, mcAddonRPFolderName } = project.initialAnalyzeResult ?? {};
  const renaming: Renaming =
    mcAddonBPFolderName && mcAddonRPFolderName
      ? { pathToReplace: pathToReplace ?? null, bpFolderName: mcAddonBPFolderName, rpFolderName: mcAddonRPFolderName }
      : { pathToReplace: pathToReplace ?? null };
  for (const name of Object.values(renaming)) {
    if (name && leavesItsFolder(name)) throw new Error(`Refused a name that leads outside the work tree: ${name}`);
  }
  return renaming;
}

/** The source and analysis checks the copy and the extraction share; false when one fails. */
function readyToTransfer(project: Project, tag: string): boolean {
  if (!project.paths.fileOrFolderPath) {
    void LogManager.error(`${tag} No main file path specified`);
    return false;
  }
  if (!project.packAnalysis) {
    void LogManager.error(`${tag} No pack analysis found`);
    return false;
  }
  return true;
}

/**
 * Where the folder copy starts. The host's copy rewrites each single name, so a prefix of whole folders (content
 * inside a top folder, "MyPack/Content/...") would never be stripped: the copy starts inside that folder instead.
 */
async function copySource(sourcePath: string, renaming: Renaming, leftOutFolders: string[]): Promise<{ sourcePath: string; leftOutFolders: string[] } & Renaming> {
  const prefix = renaming.pathToReplace ?? "";
  if (!prefix.endsWith("/") || prefix.includes("Content/")) return { sourcePath, leftOutFolders, ...renaming };
  const below = leftOutFolders.filter((folder) => folder.startsWith(prefix)).map((folder) => folder.slice(prefix.length));
  return { ...renaming, sourcePath: await hostPath.join(sourcePath, ...prefix.split("/").filter(Boolean)), pathToReplace: null, leftOutFolders: below };
}

/** Copies the imported folder into the work tree; true only when the host says it did, else why not. */
export async function clonePackFolder(project: Project, kind: ImportKind): Promise<HostOutcome> {
  if (!hasHostBridge()) return UNKNOWN_FAILURE;
  try {
    const targetPath = await importTargetPath(project, kind, "copy");
    if (!readyToTransfer(project, "|CLONE|")) return UNKNOWN_FAILURE;
    const source = await copySource(project.paths.fileOrFolderPath, renamingOf(project), leftOutFoldersOf(project));
    return await copyFolderCommand({ targetPath, ...source });
  } catch (error) {
    void LogManager.error("|CLONE| Error while copying the folder", error);
    return UNKNOWN_FAILURE;
  }
}

/** The reasons the host names, each with its text in the dictionaries. */
const LEFT_OUT_REASONS: readonly string[] = [
  "nul",
  "control_characters",
  "leads_outside",
  "path_too_long",
  "link",
  "name_too_long",
  "memory_limit",
  "unknown_method",
] satisfies LeftOutReason[];

export interface Extraction {
  extracted: boolean;
  /** Why the host did not extract it, when it did not. */
  failure: HostFailure | null;
  /** The entries the host passed over, in the archive's order. */
  leftOut: LeftOutEntry[];
}

/**
 * Extracts the imported archive from its path on disk into the work tree: the chosen archive, or `archivePath`,
 * the host's copy with its nested packs unpacked; `extracted` only when the host says it did.
 */
export async function unzipPack(project: Project, kind: ImportKind, archivePath = project.paths.fileOrFolderPath): Promise<Extraction> {
  try {
    const fileTargetPath = await importTargetPath(project, kind, "extract");
    if (!readyToTransfer(project, "|UNZIP|")) return { extracted: false, failure: UNKNOWN_FAILURE, leftOut: [] };
    const { bpFolderName, rpFolderName, pathToReplace } = renamingOf(project);
    const common = { filePath: archivePath, fileTargetPath, deleteFile: false, pathToReplace, leftOutFolders: leftOutFoldersOf(project) };
    const report = bpFolderName ? await extractImportArchive({ ...common, bpFolderName, rpFolderName }, true) : await extractImportArchive(common, false);
    const leftOut = report.leftOut.filter((entry): entry is LeftOutEntry => LEFT_OUT_REASONS.includes(entry.reason) && typeof entry.name === "string");
    return { extracted: report.extracted, failure: report.failure, leftOut };
  } catch (error) {
    void LogManager.error("|UNZIP| Error while extracting the archive", error);
    return { extracted: false, failure: UNKNOWN_FAILURE, leftOut: [] };
  }
}

/** The folder of the project that holds the copies of imported archives its parts keep. */
export const KEPT_ARCHIVES_FOLDER = "kept-archives";

/** The project's parts that may keep an archive. */
function partsOf(project: Project): PackPart[] {
  const { worldPack, dynamicWorldPack, addonPack, texturePack } = project;
  const found = [worldPack?.world, worldPack?.behaviorPack, worldPack?.resourcePack, dynamicWorldPack?.world, dynamicWorldPack?.behaviorPack];
  found.push(dynamicWorldPack?.resourcePack, addonPack?.behaviorPack, addonPack?.resourcePack, texturePack ?? undefined);
  return found.filter((part): part is PackPart => part != null);
}

/**
 * The parts of this import keep their entries of the source archive: the host copies the archive, byte for
 * byte, into the project folder and the parts name that copy, so the project packages even when the source
 * is moved. `source` is the archive the parts name: the chosen one, unless the host unpacked its nested packs.
 * Copies no part names any more are removed. The project with its parts pointing at the copy, or null when
 * the copy failed.
 */
export async function keepImportedArchive(project: Project, source = project.paths.fileOrFolderPath): Promise<Project | null> {
  const keeping = partsOf(project).filter((part) => isKeptArchive(part.file) && part.file.archivePath === source);
  const folder = await hostPath.join(project.paths.basePath, KEPT_ARCHIVES_FOLDER);
  try {
    if (keeping.length > 0) {
      if (!(await fs.exists(folder))) await fs.mkdir(folder, { recursive: true });
      const copy = await hostPath.join(folder, `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}.zip`);
      if (!(await keepArchiveCopy({ filePath: source, targetPath: copy }))) return null;
      for (const part of keeping) if (isKeptArchive(part.file)) part.file = { ...part.file, archivePath: copy };
    }
    await removeUnusedCopies(project, folder);
    return project;
  } catch (error) {
    void LogManager.error("|UNZIP| Error while keeping the imported archive", error);
    return null;
  }
}

async function removeUnusedCopies(project: Project, folder: string): Promise<void> {
  if (!(await fs.exists(folder))) return;
  const used = new Set(partsOf(project).flatMap((part) => (isKeptArchive(part.file) ? [part.file.archivePath] : [])));
  for (const entry of await fs.readDir(folder)) {
    const file = await hostPath.join(folder, entry.name);
    if (!used.has(file)) await fs.remove(file).catch(() => undefined);
  }
}
