// Bringing imported content into the project's work tree through the host's copy and extraction commands.
import { LogManager } from "@/diagnostics";
import { copyFolderCommand, decompressAddonZipFile, decompressZipFile, fs, hasHostBridge, path as hostPath } from "@/host";
import { getImportTargetFolder, leavesItsFolder, type ImportTransfer } from "@/import";
import type { ImportKind, Project } from "./model/types";
import { workTreePath } from "./paths";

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

/** The names the host rewrites entries with; taken from the content, so none may lead outside. */
function renamingOf(project: Project): Renaming {
  const { pathToReplace } = project.packAnalysis!;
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
async function copySource(sourcePath: string, renaming: Renaming): Promise<{ sourcePath: string } & Renaming> {
  const prefix = renaming.pathToReplace ?? "";
  if (!prefix.endsWith("/") || prefix.includes("Content/")) return { sourcePath, ...renaming };
  return { ...renaming, sourcePath: await hostPath.join(sourcePath, ...prefix.split("/").filter(Boolean)), pathToReplace: null };
}

/** Copies the imported folder into the work tree; true only when the host says it did. */
export async function clonePackFolder(project: Project, kind: ImportKind): Promise<boolean> {
  if (!hasHostBridge()) return false;
  try {
    const targetPath = await importTargetPath(project, kind, "copy");
    if (!readyToTransfer(project, "|CLONE|")) return false;
    const answer = await copyFolderCommand({ targetPath, ...(await copySource(project.paths.fileOrFolderPath, renamingOf(project))) });
    return answer === true;
  } catch (error) {
    void LogManager.error("|CLONE| Error while copying the folder", error);
    return false;
  }
}

/** Extracts the imported archive from its path on disk into the work tree; true only when the host says it did. */
export async function unzipPack(project: Project, kind: ImportKind): Promise<boolean> {
  try {
    const fileTargetPath = await importTargetPath(project, kind, "extract");
    if (!readyToTransfer(project, "|UNZIP|")) return false;
    const { bpFolderName, rpFolderName, pathToReplace } = renamingOf(project);
    const common = { filePath: project.paths.fileOrFolderPath, fileTargetPath, deleteFile: false, pathToReplace };
    const answer = bpFolderName
      ? await decompressAddonZipFile({ ...common, bpFolderName, rpFolderName })
      : await decompressZipFile(common);
    return answer === true;
  } catch (error) {
    void LogManager.error("|UNZIP| Error while extracting the archive", error);
    return false;
  }
}
