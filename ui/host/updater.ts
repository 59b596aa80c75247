// Updater plugin: the check, and the download and installation of the update it found.
import { viaHost } from "./bridge";
import type { DownloadEvent, UpdateMetadata } from "./globals";

export type { DownloadEvent, UpdateMetadata } from "./globals";

export interface CheckOptions {
  headers?: Record<string, string>;
  timeout?: number;
}

export interface Update extends UpdateMetadata {
  /** Downloads and installs this update, calling `onEvent` once per download event, in order; resolves when the installation has completed. */
  downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void>;
}

/** The available update, or null when the running version is the newest. */
export async function check(options: CheckOptions = {}): Promise<Update | null> {
  const metadata = await viaHost((api) => api.updater.check(options));
  if (!metadata) return null;
  return {
    ...metadata,
    downloadAndInstall: (onEvent) => viaHost((api) => api.updater.downloadAndInstall(metadata.rid, onEvent)),
  };
}
