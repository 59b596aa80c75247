// The page's two ways to report a failure: recorded only (log, crash report, build log), or also
// shown to the user as a toast, with an optional restart.
import { toast } from "sonner";
import { LogManager } from "@/diagnostics";
import { hasHostBridge, relaunch } from "@/host";
import { useAppStore } from "@/app-store";

export const RESTART_DELAY_MS = 5000;

function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Logs the error and adds it to the build log. Never throws. */
export function recordUIError(message: string, error: unknown): void {
  void LogManager.error(message, error).catch(() => undefined);
  try {
    const { addError } = useAppStore.getState();
    if (typeof addError === "function") addError(message, errorText(error));
  } catch (failure) {
    console.error("Failed to add error to app store:", failure);
  }
}

/** Records the error, shows an error toast and, with `restart` in the host window, restarts after 5 s. Never throws. */
export function handleUIError(message: string, error: unknown, restart = false): void {
  recordUIError(message, error);
  try {
    const { t } = useAppStore.getState();
    toast.error(typeof t === "function" ? t("bw.unknownError") : "An error occurred");
  } catch (failure) {
    console.error("Failed to show error toast:", failure);
  }
  if (!restart || !hasHostBridge()) return;
  setTimeout(() => {
    relaunch().catch((failure: unknown) => console.error("Failed to restart app:", failure));
  }, RESTART_DELAY_MS);
}
