// Where a project's skin images and "skins.json" live: out/Content/skin_pack of its work tree.
import { path } from "@/host";
import type { Project } from "@/store/model/types";
import { insideSegments, workTreeFolder } from "@/store/paths";

const SKIN_FOLDER = "Content/skin_pack";
const IN_PROJECT = /^out[\\/]+Content[\\/]+skin_pack[\\/]+(.*)$/;

/** The project's skin folder, ending with the path separator. */
export async function skinFolder(uuid: string): Promise<string> {
  return (await workTreeFolder(uuid, SKIN_FOLDER)) + path.sep();
}

/**
 * The absolute place of a skin's image from its `file_path` (absolute, or relative to the
 * project folder as imports record it), or null when that path would leave the skin folder:
 * a path read from a project file never chooses what is removed elsewhere.
 */
export async function skinFileLocation(project: Project, filePath: string): Promise<string | null> {
  const folder = await skinFolder(project.uuid);
  const relative = filePath.startsWith(folder) ? filePath.slice(folder.length) : IN_PROJECT.exec(filePath)?.[1];
  const segments = relative === undefined ? null : insideSegments(relative);
  if (segments === null || segments.length === 0) return null;
  return path.join(folder, ...segments);
}
