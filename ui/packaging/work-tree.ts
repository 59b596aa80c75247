// Paths inside a project's work tree "out". Names that come from imported content (folder
// names, language names) are turned into plain segments, so none of them leads outside.
import { path } from "@/host";
import { projectFolder } from "@/store/paths";

/** The plain segments of a relative path: separators of both kinds, no "", "." or "..". */
export function plainSegments(relative: string): string[] {
  return relative.split(/[\\/]+/).filter((segment) => segment !== "" && segment !== "." && segment !== "..");
}

/** True when `candidate` names something below `folder`; a path with any ".." never is. */
export function isBelowFolder(candidate: string, folder: string): boolean {
  const parts = (value: string) => value.split(/[\\/]+/).filter((segment) => segment !== "" && segment !== ".");
  const inner = parts(candidate);
  const outer = parts(folder);
  if (inner.includes("..") || outer.includes("..")) return false;
  return outer.length > 0 && inner.length > outer.length && outer.every((segment, index) => inner[index] === segment);
}

export class WorkTree {
  private constructor(
    /** The work tree folder, without a trailing separator. */
    readonly root: string,
  ) {}

  static async of(projectUuid: string): Promise<WorkTree> {
    return new WorkTree(await path.join(await projectFolder(projectUuid), "out"));
  }

  /** A folder of the work tree, ending with the platform separator ("" is the work tree itself). */
  async folder(...relative: string[]): Promise<string> {
    const segments = relative.flatMap(plainSegments);
    const joined = segments.length === 0 ? this.root : await path.join(this.root, ...segments);
    return joined + path.sep();
  }

  /**
   * The folder of one pack inside a kind folder ("Content", "behavior_packs"), or null when its name
   * gives no folder of its own: the pack would land in the kind folder itself.
   */
  async packFolder(kindFolder: readonly string[], name: string | undefined): Promise<string | null> {
    const segments = plainSegments(name ?? "");
    return segments.length === 0 ? null : this.folder(...kindFolder, ...segments);
  }

  /** A file directly inside a folder of the work tree. */
  async file(folder: string, name: string): Promise<string> {
    const [plain] = plainSegments(name).slice(-1);
    if (!plain) throw new Error(`Refused file name: ${JSON.stringify(name)}`);
    return path.join(folder, plain);
  }
}
