import { fs, hasHostBridge, path } from "@/host";
import { projectsFolder } from "./paths";

const DAY_MS = 86_400_000;

/**
 * Starts removing project folders older than `days` and returns once the
 * removals are under way. The open project's folder is never removed, and a
 * number of days that is not positive removes nothing.
 */
export async function purgeOldProjects(days: number, openProjectUuid: () => string | undefined, onFailure: (folder: string, error: unknown) => void): Promise<void> {
  if (!hasHostBridge() || !Number.isFinite(days) || days <= 0) return;
  const folder = await projectsFolder();
  if (!(await fs.exists(folder))) return;
  const now = Date.now();
  const entries = await fs.readDir(folder);
  for (const entry of entries) {
    if (!entry.isDirectory) continue;
    void (async () => {
      const entryPath = await path.join(folder, entry.name);
      const info = await fs.stat(entryPath);
      if (!info.mtime || !info.isDirectory) return;
      if (now - info.mtime.getTime() <= days * DAY_MS) return;
      if (entry.name === openProjectUuid()) return;
      await fs.remove(entryPath, { recursive: true });
    })().catch((error: unknown) => onFailure(entry.name, error));
  }
}
