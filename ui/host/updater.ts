// Updater plugin. Download progress comes back through a channel: a page callback whose id the
// host receives as "__CHANNEL__:<id>" and calls once per download event, in order.
import { invoke, transformCallback } from "./bridge";

export interface UpdateMetadata {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string | null;
  body?: string | null;
}

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished" };

export interface CheckOptions {
  headers?: Record<string, string>;
  timeout?: number;
}

export interface Update extends UpdateMetadata {
  /** Downloads and installs this update; resolves when the installation has completed. */
  downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void>;
}

export const CHANNEL_PREFIX = "__CHANNEL__:";

function channel(onEvent: (event: DownloadEvent) => void): string {
  return `${CHANNEL_PREFIX}${transformCallback(onEvent)}`;
}

/** The available update, or null when the running version is the newest. */
export async function check(options: CheckOptions = {}): Promise<Update | null> {
  const metadata = await invoke<UpdateMetadata | null>("plugin:updater|check", { ...options });
  if (!metadata) return null;
  return {
    ...metadata,
    downloadAndInstall: (onEvent = () => {}) =>
      invoke<void>("plugin:updater|download_and_install", { onEvent: channel(onEvent), rid: metadata.rid }),
  };
}
