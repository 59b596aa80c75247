// Updates: the check at start-up, the manual check, the prompt, and the download with its progress toast.
import { useEffect, useRef } from "react";
import { toast } from "sonner";
import { hasHostBridge, relaunch, updater, type DownloadEvent } from "@/host";
import { useAppStore } from "@/app-store";
import { Translated } from "./translated";
import type { BarModals } from "./project-actions";

export const DOWNLOAD_TOAST_ID = "update-download-toast";
export const CHECK_TOAST_ID = "update-check-toast";
export const RELAUNCH_DELAY_MS = 2000;

const shortText = (error: unknown) => String(error instanceof Error ? error.message : error).slice(0, 100);

/** Whether this build runs manual checks (unset or "true"). */
function manualChecksOn(): boolean {
  const setting = process.env.NEXT_PUBLIC_CHECK_UPDATES;
  return setting === undefined || setting === "" || setting === "true";
}

/** Once per page load: asks the updater, shows nothing itself; failures are dropped. */
export async function checkAtStartUp(): Promise<void> {
  const state = useAppStore.getState();
  if (state.checkNewVersion) return;
  if (hasHostBridge()) {
    try {
      state.setFoundNewVersion(Boolean(await updater.check()));
    } catch {
      // An unreachable update service must not bother the user at start.
    }
  }
  useAppStore.getState().setCheckNewVersion(true);
}

/** The manual check: says when there is nothing newer or the check failed; the failure also goes to the caller. */
export async function runUpdateCheck(): Promise<void> {
  if (!hasHostBridge() || !manualChecksOn()) return;
  const { setFoundNewVersion, t } = useAppStore.getState();
  setFoundNewVersion(false);
  let update: updater.Update | null;
  try {
    update = await updater.check();
  } catch (error) {
    toast.error(t("updates.checkError"), { id: CHECK_TOAST_ID, description: shortText(error), duration: 5000 });
    throw error;
  }
  setFoundNewVersion(Boolean(update));
  // A found update is announced by the prompt.
  if (!update) toast.success(t("updates.noNewUpdate"), { id: CHECK_TOAST_ID });
}

export function promptUpdateDownload(modals: BarModals): void {
  // The start-up check may find the update before the dictionary has loaded.
  toast.info(<Translated textKey="updates.foundANewUpdate" />);
  modals.openConfirmModal({
    title: "updates.foundANewUpdate",
    description: "updates.updateAvailableMessage",
    confirmText: "updates.downloadNewVersion",
    closeText: "bw.cancel",
    onConfirm: () => {
      const state = useAppStore.getState();
      state.setDownloadNewVersion(true);
      state.setFoundNewVersion(false);
    },
  });
}

/** Downloads and installs the update with a progress toast, then relaunches. Never rejects. */
export async function downloadAndInstallUpdate(): Promise<void> {
  const { addInfo, addError, t } = useAppStore.getState();
  let update: updater.Update | null;
  try {
    update = await updater.check();
    if (!update) return;
    addInfo(`[INFO] [download] [downloadAndInstallUpdate] → Update to ${update.version} available! Date: ${update.date}`);
    toast.loading(t("updates.downloadingUpdate"), { id: DOWNLOAD_TOAST_ID, description: "0%", duration: Infinity });
  } catch (error) {
    addError("[ERROR] [download] → Error al verificar o descargar actualizaciones", error);
    toast.error(t("updates.downloadError"), { description: shortText(error), duration: 5000 });
    return;
  }
  let total = 0;
  let downloaded = 0;
  try {
    await update.downloadAndInstall((event: DownloadEvent) => {
      if (event.event === "Started") {
        total = event.data.contentLength ?? 0;
        addInfo(`[INFO] [download] → Iniciando descarga de ${total} bytes`);
      } else if (event.event === "Progress") {
        downloaded += event.data.chunkLength;
        const percent = total > 0 ? Math.round((downloaded / total) * 100) : 0;
        toast.loading(t("updates.downloadingUpdate"), { id: DOWNLOAD_TOAST_ID, description: `${percent}%`, duration: Infinity });
        addInfo(`[INFO] [download] → Descargados ${downloaded} de ${total} bytes (${percent}%)`);
      } else {
        addInfo("[INFO] [download] → Descarga completada");
        toast.success(t("updates.downloadComplete"), { id: DOWNLOAD_TOAST_ID, description: undefined, duration: 3000 });
      }
    });
    addInfo("[INFO] [download] → Actualización instalada correctamente");
    toast.success(t("updates.installComplete"), { duration: 3000 });
    setTimeout(() => void relaunch(), RELAUNCH_DELAY_MS);
  } catch (error) {
    addError("[ERROR] [download] → Error al instalar la actualización", error);
    toast.error(t("updates.installError"), { id: DOWNLOAD_TOAST_ID, description: shortText(error), duration: 5000 });
  }
}

/** The bar's three update reactions: the start-up check, the prompt on each new find, the download once accepted. */
export function useUpdateFlow(modals: BarModals): void {
  const foundNewVersion = useAppStore((state) => state.foundNewVersion);
  const downloadNewVersion = useAppStore((state) => state.downloadNewVersion);
  const prompted = useRef(false);

  useEffect(() => {
    void checkAtStartUp();
  }, []);

  useEffect(() => {
    if (!foundNewVersion) {
      prompted.current = false;
      return;
    }
    if (prompted.current) return;
    prompted.current = true;
    promptUpdateDownload(modals);
  }, [foundNewVersion, modals]);

  useEffect(() => {
    if (downloadNewVersion && hasHostBridge()) void downloadAndInstallUpdate();
  }, [downloadNewVersion]);
}
