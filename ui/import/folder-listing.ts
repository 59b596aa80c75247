// The recursive listing of an imported folder.
import { fs, type DirEntry } from "@/host";

/**
 * Everything below the folder, depth first: each sub-folder's entries right after it, names relative to
 * the folder first asked for, joined with "/". Symbolic links are listed but never followed.
 */
export async function readDirRecursive(folderPath: string, relative = ""): Promise<DirEntry[]> {
  const listed: DirEntry[] = [];
  const folder = relative ? `${folderPath}/${relative}` : folderPath;
  for (const entry of await fs.readDir(folder)) {
    const name = relative ? `${relative}/${entry.name}` : entry.name;
    listed.push({ ...entry, name });
    if (entry.isDirectory && !entry.isSymlink) listed.push(...(await readDirRecursive(folderPath, name)));
  }
  return listed;
}
