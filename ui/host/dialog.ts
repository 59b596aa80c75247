// Dialog plugin: the open, save and confirmation dialogs. A picked path is added to the host's
// file-system scope for the rest of the run.
import { invoke } from "./bridge";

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
  return invoke<string | string[] | null>("plugin:dialog|open", { options });
}

/** The chosen path, or null when cancelled. */
export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|save", { options });
}

/** True when the user confirmed. */
export function confirm(message: string, options: ConfirmDialogOptions = {}): Promise<boolean> {
  return invoke<boolean>("plugin:dialog|confirm", {
    message,
    title: options.title,
    kind: options.kind,
    okButtonLabel: options.okLabel,
    cancelButtonLabel: options.cancelLabel,
  });
}
