// The page's own window. The application has one window, labelled "main".
import { listen, type HostEvent, type UnlistenFn } from "./event";
import { invoke } from "./bridge";

export const MAIN_WINDOW_LABEL = "main";

/** The event the host sends to window "main" after each resize, with its new inner size. */
export const RESIZE_EVENT = "kestovar://resize";

export interface PhysicalSize {
  width: number;
  height: number;
}

function windowCommand<T>(command: string, extra: Record<string, unknown> = {}): Promise<T> {
  return invoke<T>(`plugin:window|${command}`, { label: MAIN_WINDOW_LABEL, ...extra });
}

export const isMaximized = (): Promise<boolean> => windowCommand("is_maximized");
export const minimize = (): Promise<void> => windowCommand("minimize");
export const toggleMaximize = (): Promise<void> => windowCommand("toggle_maximize");
export const isFullscreen = (): Promise<boolean> => windowCommand("is_fullscreen");
export const setFullscreen = (value: boolean): Promise<void> => windowCommand("set_fullscreen", { value });
export const close = (): Promise<void> => windowCommand("close");
export const isFocused = (): Promise<boolean> => windowCommand("is_focused");
export const show = (): Promise<void> => windowCommand("show");
export const startDragging = (): Promise<void> => windowCommand("start_dragging");
export const internalToggleMaximize = (): Promise<void> => windowCommand("internal_toggle_maximize");

export function onResized(handler: (event: HostEvent<PhysicalSize>) => void): Promise<UnlistenFn> {
  return listen<PhysicalSize>(RESIZE_EVENT, handler, { target: { kind: "Window", label: MAIN_WINDOW_LABEL } });
}
