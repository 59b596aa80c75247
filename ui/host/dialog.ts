// Dialog plugin: the open, save and confirmation dialogs. A picked path is added to the host's
// file-system scope for the rest of the run.
import { viaHost } from "./bridge";

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
  multiple?: boolean;
  directory?: boolean;
  /** With `directory`: open everything below the picked folder to the file-system plugin. */
  recursive?: boolean;
  canCreateDirectories?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  filters?: DialogFilter[];
  defaultPath?: string;
  canCreateDirectories?: boolean;
}

export interface ConfirmDialogOptions {
  title?: string;
  kind?: "info" | "warning" | "error";
  okLabel?: string;
  cancelLabel?: string;
}

/** The picked path, the picked paths when `multiple`, or null when cancelled. */
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return viaHost((api) => api.dialog.open(options));
}

/** The chosen path, or null when cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return viaHost((api) => api.dialog.save(options));
}

/** True when the user confirmed. */
export function confirm(message: string, options: ConfirmDialogOptions = {}): Promise<boolean> {
  const { title, kind, okLabel, cancelLabel } = options;
  return viaHost((api) => api.dialog.confirm(message, { title, kind, okButtonLabel: okLabel, cancelButtonLabel: cancelLabel }));
}
