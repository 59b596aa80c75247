// The page's own window; the application has one.
import { viaHost } from "./bridge";
import type { CurrentWindowApi, HostEvent, PhysicalSize, UnlistenFn } from "./globals";

export type { PhysicalSize } from "./globals";

function onWindow<T>(use: (window: CurrentWindowApi) => Promise<T>): Promise<T> {
  return viaHost((api) => use(api.window.getCurrentWindow()));
}

export const isMaximized = (): Promise<boolean> => onWindow((w) => w.isMaximized());
export const minimize = (): Promise<void> => onWindow((w) => w.minimize());
export const toggleMaximize = (): Promise<void> => onWindow((w) => w.toggleMaximize());
export const isFullscreen = (): Promise<boolean> => onWindow((w) => w.isFullscreen());
export const setFullscreen = (value: boolean): Promise<void> => onWindow((w) => w.setFullscreen(value));
export const close = (): Promise<void> => onWindow((w) => w.close());
export const isFocused = (): Promise<boolean> => onWindow((w) => w.isFocused());
export const show = (): Promise<void> => onWindow((w) => w.show());
export const startDragging = (): Promise<void> => onWindow((w) => w.startDragging());
export const internalToggleMaximize = (): Promise<void> => onWindow((w) => w.internalToggleMaximize());

/** The window's new inner size after each resize. */
export function onResized(handler: (event: HostEvent<PhysicalSize>) => void): Promise<UnlistenFn> {
  return onWindow((w) => w.onResized(handler));
}
