// Reading one file of the chosen source: an entry of the archive in memory, or a file below the folder.
import { fs, path as hostPath } from "@/host";
import type { ImportArchive } from "./archive";
import { leavesItsFolder } from "./entry-names";

function folderFile(sourcePath: string, name: string): Promise<string> {
  if (leavesItsFolder(name)) throw new Error(`Refused a name that leads outside the imported folder: ${name}`);
  return hostPath.join(sourcePath, name);
}

/**
 * The text of a file of the source. From an archive: null when it has no file entry of that name.
 * From a folder: the file read through the file-system plugin; a file that cannot be read rejects.
 */
export async function readSourceText(archive: ImportArchive | null, name: string, sourcePath: string): Promise<string | null> {
  if (archive) return archive.readText(name);
  return fs.readTextFile(await folderFile(sourcePath, name));
}

/** Whether the source holds a file of that name, or, for a name ending with "/", anything below it. */
export async function sourceHas(archive: ImportArchive | null, name: string, sourcePath: string): Promise<boolean> {
  if (archive) return name.endsWith("/") ? archive.names.some((entry) => entry.startsWith(name)) : archive.names.includes(name);
  if (leavesItsFolder(name)) return false;
  return fs.exists(await folderFile(sourcePath, name));
}

const withoutTrailingSlash = (text: string) => text.replace(/\/+$/, "");

/**
 * The name under which a recorded path is found in the source. The analysis records some paths with the
 * prefix `pathToReplace` removed: the recorded path is looked up first, and only when the source lacks it
 * is the prefix put back in front.
 */
export async function unsanitizedPath(
  recorded: string | null | undefined,
  sourcePath: string,
  prefix: string | null | undefined,
  archive: ImportArchive | null = null,
): Promise<string> {
  if (!prefix) return recorded ?? "";
  if (!recorded) return prefix;
  if (await sourceHas(archive, recorded, sourcePath)) return recorded;
  const bare = withoutTrailingSlash(prefix);
  console.error("[ERROR] [unsanitizedPath] → Sanitized path does not include path to replace", withoutTrailingSlash(recorded), withoutTrailingSlash(sourcePath), bare);
  return `${bare}/${recorded}`;
}
