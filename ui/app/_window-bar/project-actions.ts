// The actions behind the window bar's entries, its shortcuts and the native menu's ids.
import { toast } from "sonner";
import { currentWindow, dialog, hasHostBridge, openSomething, path, shellOpen } from "@/host";
import { useAppStore } from "@/app-store";
import type { ModalsApi } from "@/modals";
import { AppRoutes, getSidebarSteps, saveFailureReason, useStepsStore } from "@/store";

export interface Navigator {
  push: (route: string) => void;
  replace: (route: string) => void;
}

export type BarModals = Pick<ModalsApi, "openConfirmModal" | "openDeleteProjectModal">;

export const RESET_DELAY_MS = 300;

/**
 * Closes the window; with a project open, asks first and saves everything before closing. When the last
 * save failed the prompt says so: the user may close without the edit, which a failing save would lose.
 */
export async function closeWithPrompt(): Promise<void> {
  const { project, t, saveFailure } = useAppStore.getState();
  if (!project) {
    await currentWindow.close();
    return;
  }
  const unsaved = saveFailure !== null;
  const prompt = unsaved ? t("bw.saving.closeUnsavedPrompt", { reason: saveFailureReason(t, saveFailure) }) : t("settings.closeProjectPrompt");
  const confirmed = await dialog.confirm(prompt, {
    title: "Kestovar By Veltrane",
    okLabel: unsaved ? t("bw.saving.closeWithoutSaving") : t("windowBar.files.close"),
    cancelLabel: t("bw.cancel"),
  });
  if (!confirmed) return;
  try {
    await useAppStore.getState().saveAllData();
  } catch (error) {
    useAppStore.getState().addError("[close] [closeWithPrompt] → Couldn't save before closing", error);
    // The save has told why; the window stays open unless the user already chose to close without the edit.
    if (!unsaved) return;
  }
  await currentWindow.close();
}

/** Saves the project and the session as the user asked; a failure is logged, the save has told it. */
export async function saveAsAsked(): Promise<void> {
  await useAppStore
    .getState()
    .saveAllData()
    .catch((error: unknown) => useAppStore.getState().addError("[save] [saveAsAsked] → Couldn't save the project | ", error));
}

/** Opens the project's work tree ("Projects/<uuid>/out/") in the file manager. */
export async function openProjectOutputFolder(): Promise<void> {
  const project = useAppStore.getState().project;
  if (!hasHostBridge() || !project) return;
  const folder = await path.join(await path.appDataDir(), "Projects", project.uuid, "out");
  await openSomething(folder + path.sep());
}

export function openExternalUrl(url: string, openWith?: string): Promise<void> {
  return shellOpen(url, openWith);
}

/** Goes to the project's last step, the package step; packages nothing. */
export function openPackageStep(navigator: Navigator): void {
  const project = useAppStore.getState().project;
  if (!project) return;
  const { stepsPath } = getSidebarSteps(project.packType, project);
  useStepsStore.getState().setCurrentStep(stepsPath.length - 1);
  const route = stepsPath[stepsPath.length - 1];
  if (route) navigator.push(route);
}

/** Asks, then closes the project and removes its folder. */
export function resetProjectWithPrompt(navigator: Navigator, modals: BarModals): void {
  const { project, packaging, t } = useAppStore.getState();
  if (!project || project.packType === "none") {
    toast.error(t("settings.missingProject"));
    return;
  }
  if (packaging) {
    toast.error(t("windowBar.packagingInProgress"));
    return;
  }
  modals.openDeleteProjectModal(() => {
    navigator.push(AppRoutes.HOME);
    setTimeout(() => void useAppStore.getState().createProject(null), RESET_DELAY_MS);
  });
}

/** Packages the open project without its checks; never while another run uses the work tree. */
export async function packageUnfinishedProject(): Promise<void> {
  const { project, packaging, packageProject, t } = useAppStore.getState();
  if (!project || !packageProject) return;
  if (packaging) {
    toast.error(t("windowBar.packagingInProgress"));
    return;
  }
  await packageProject(true);
}
