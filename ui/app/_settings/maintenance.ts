// The maintenance controls of the settings dialog: folders, saved projects, the project reset and the cache.
import { toast } from "sonner";
import { fs, hasHostBridge, openSomething, path } from "@/host";
import { useAppStore } from "@/app-store";
import { isUuid, PackType } from "@/store";
import { leaveProjectOnPurpose } from "../_workspace/leaving-project";

const store = () => useAppStore.getState();

export const RESETTING_TOAST_ID = "resetting-project-loading";
export const RESET_TOAST_ID = "reset-project";
export const CLEARING_TOAST_ID = "cleared-app-cache-loading";
export const CLEARED_TOAST_ID = "cleared-app-cache";

async function projectsFolder(): Promise<string> {
  return path.join(await path.appDataDir(), "Projects");
}

/** The log folder, made when missing, opened with the desktop. */
export async function openLogFolder(): Promise<void> {
  if (!hasHostBridge()) return;
  const folder = await path.join(await path.appLocalDataDir(), "logs");
  if (!(await fs.exists(folder))) await fs.mkdir(folder, { recursive: true });
  await openSomething(folder + path.sep());
}

export async function openProjectsFolder(): Promise<void> {
  if (!hasHostBridge()) return;
  await openSomething((await projectsFolder()) + path.sep());
}

/**
 * Removes every entry of "Projects" but the open project's folder, side by side. Answers the failures
 * (none when all went), or null when there is no such folder.
 */
async function removeSavedProjects(): Promise<unknown[] | null> {
  const folder = await projectsFolder();
  if (!(await fs.exists(folder))) return null;
  const openUuid = store().project?.uuid;
  const entries = (await fs.readDir(folder)).filter((entry) => entry.name !== openUuid);
  const removals = entries.map(async (entry) => fs.remove(await path.join(folder, entry.name), { recursive: entry.isDirectory }));
  const outcomes = await Promise.allSettled(removals);
  return outcomes.flatMap((outcome) => (outcome.status === "rejected" ? [outcome.reason] : []));
}

/** Failures of a removal: logged, and an error toast instead of the success one. */
function reportRemovalFailure(where: string, failures: unknown[], toastKey: string): void {
  store().addError(`[settings] [${where}] → Couldn't remove saved projects | `, ...failures);
  toast.error(store().t(toastKey));
}

export async function deleteSavedProjects(): Promise<void> {
  if (!hasHostBridge()) return;
  let failures: unknown[] | null;
  try {
    failures = await removeSavedProjects();
  } catch (error) {
    failures = [error];
  }
  if (failures === null) return;
  if (failures.length > 0) reportRemovalFailure("deleteSavedProjects", failures, "settings.projectsNotDeleted");
  else toast.success(store().t("settings.projectsDeleted"));
}

/** Drops the project from memory and its art files from disk, and returns home; its folder stays. */
export async function resetProject(replaceRoute: (route: string) => void): Promise<void> {
  const { t, resetArtFiles } = store();
  toast.loading(t("settings.resettingProject"), { id: RESETTING_TOAST_ID });
  await resetArtFiles().catch(() => false);
  leaveProjectOnPurpose();
  store().resetSession();
  toast.dismiss(RESETTING_TOAST_ID);
  toast.success(t("settings.projectReset"), { id: RESET_TOAST_ID });
  replaceRoute("/");
}

/** The project of type "none" is no project to reset. */
export function hasResettableProject(): boolean {
  const project = store().project;
  return project !== null && project.packType !== PackType.NONE;
}

/**
 * Resets the project, then empties "Projects" and makes the former project's folder and work tree
 * again, empty.
 */
export async function clearProjectCache(replaceRoute: (route: string) => void): Promise<void> {
  const former = store().project;
  await resetProject(replaceRoute);
  const { t } = store();
  if (!hasHostBridge()) {
    toast.error(t("pack.errors.featureNotAvailable"));
    return;
  }
  if (!former || former.packType === PackType.NONE) {
    toast.error(t("settings.missingProject"));
    return;
  }
  toast.loading(t("settings.clearingProjectsCache"), { id: CLEARING_TOAST_ID });
  let failures: unknown[];
  try {
    // Written first: a project write still running has then ended and cannot bring a folder back.
    await store().saveAllData();
    failures = (await removeSavedProjects()) ?? [];
    if (isUuid(former.uuid)) await fs.mkdir(await path.join(await projectsFolder(), former.uuid, "out"), { recursive: true });
  } catch (error) {
    failures = [error];
  }
  toast.dismiss(CLEARING_TOAST_ID);
  if (failures.length > 0) reportRemovalFailure("clearProjectCache", failures, "settings.projectCacheNotCleared");
  else toast.success(t("settings.cacheCleared"), { id: CLEARED_TOAST_ID });
}
