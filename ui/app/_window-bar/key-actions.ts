// The page's keyboard shortcuts and its side of the native menu ("menu-action").
import { currentWindow, hasHostBridge } from "@/host";
import { useAppStore } from "@/app-store";
import type { ModalsApi } from "@/modals";
import { AppRoutes } from "@/store";
import { DISCORD_URL, REPORT_BUG_URL, REPOSITORY_URL } from "./external-links";
import {
  closeWithPrompt,
  openExternalUrl,
  openPackageStep,
  openProjectOutputFolder,
  packageUnfinishedProject,
  resetProjectWithPrompt,
  saveAsAsked,
  type Navigator,
} from "./project-actions";
import { runUpdateCheck } from "./update-flow";

export type BarKeyModals = Pick<
  ModalsApi,
  "isSettingsModalOpen" | "openSettingsModal" | "closeSettingsModal" | "isImportModalOpen" | "openImportModal" | "closeImportModal" | "openConfirmModal" | "openDeleteProjectModal"
>;

export interface BarActionContext {
  navigator: Navigator;
  /** The modal layer as it is at the moment of the key or event. */
  modals: () => BarKeyModals;
}

const isDevBuild = () => process.env.NEXT_PUBLIC_DEV === "true";

// The native accelerators take Ctrl+, and Ctrl+I before the page, so the menu ids toggle as the keys do.
function toggleSettings(modals: BarKeyModals): void {
  if (modals.isSettingsModalOpen) modals.closeSettingsModal();
  else modals.openSettingsModal();
}

function toggleImport(modals: BarKeyModals): void {
  if (modals.isImportModalOpen) modals.closeImportModal();
  else modals.openImportModal("NORMAL");
}

type KeyFields = Pick<KeyboardEvent, "key" | "metaKey" | "ctrlKey" | "shiftKey" | "preventDefault">;

/** Runs the shortcut of a key press with Cmd or Ctrl held; answers when its action has finished. */
export async function handleShortcutKey(event: KeyFields, context: BarActionContext): Promise<void> {
  if (!event.metaKey && !event.ctrlKey) return;
  const modals = context.modals();
  // With Shift held the letter reads as "I" on Linux and as "i" elsewhere.
  const isI = event.key === "i" || (event.shiftKey && event.key === "I");
  if (event.key === "q") {
    event.preventDefault();
    await closeWithPrompt();
  } else if (event.key === ",") {
    event.preventDefault();
    toggleSettings(modals);
  } else if (isI && event.shiftKey) {
    event.preventDefault();
    await openProjectOutputFolder();
  } else if (isI) {
    event.preventDefault();
    toggleImport(modals);
  } else if (event.key === "s" && isDevBuild()) {
    event.preventDefault();
    await saveAsAsked();
  } else if (event.key === "e") {
    event.preventDefault();
    if (useAppStore.getState().project) openPackageStep(context.navigator);
  } else if (event.key === "h" && hasHostBridge()) {
    event.preventDefault();
    void currentWindow.isFocused().then((focused) => (focused ? currentWindow.minimize() : undefined));
    void currentWindow.show();
  }
}

/** Runs the page's action of a native menu item; answers when its action has finished. */
export async function handleMenuAction(id: string, context: BarActionContext): Promise<void> {
  const modals = context.modals();
  const hasProject = () => useAppStore.getState().project !== null;
  switch (id) {
    case "import_file":
      toggleImport(modals);
      return;
    case "save_file":
      if (isDevBuild()) await saveAsAsked();
      return;
    case "export_file":
      if (hasProject()) openPackageStep(context.navigator);
      return;
    case "open_project_folder":
      if (hasProject()) await openProjectOutputFolder();
      return;
    case "save_unfinished_package":
      await packageUnfinishedProject();
      return;
    case "reset_project":
      resetProjectWithPrompt(context.navigator, modals);
      return;
    case "report_bug":
      await openExternalUrl(REPORT_BUG_URL);
      return;
    case "discord":
      await openExternalUrl(DISCORD_URL);
      return;
    case "settings":
      toggleSettings(modals);
      return;
    case "quit":
      void closeWithPrompt();
      return;
    case "check_updates":
      await runUpdateCheck();
      return;
    case "home":
      context.navigator.replace(AppRoutes.HOME);
      return;
    case "about":
      await openExternalUrl(REPOSITORY_URL);
      return;
  }
}
