"use client";
import { createContext, useCallback, useContext, useEffect, useMemo, useState, type HTMLAttributes, type ReactNode } from "react";
import { currentWindow, os } from "@/host";
import { clsx } from "clsx";
import { withCallerClasses } from "@/kit/cn";
import { useTranslator } from "@/app-store";
import { endWithEffect } from "./host-subscription";
import type { WindowBarStyle } from "./platform";

type AppWindow = typeof currentWindow;

interface WindowControlsValue {
  appWindow: AppWindow | null;
  isWindowMaximized: boolean;
  minimizeWindow: () => Promise<void>;
  maximizeWindow: () => Promise<void>;
  fullscreenWindow: () => Promise<void>;
  closeWindow: () => Promise<void>;
}

const nothing = async () => {};

const WindowControlsContext = createContext<WindowControlsValue>({
  appWindow: null,
  isWindowMaximized: false,
  minimizeWindow: nothing,
  maximizeWindow: nothing,
  fullscreenWindow: nothing,
  closeWindow: nothing,
});

export const useWindowControls = () => useContext(WindowControlsContext);

/** The page's own window and its maximised state, kept up to date by the resize events (not on macOS). */
export function WindowControlsProvider({ children }: { children: ReactNode }) {
  const [appWindow, setAppWindow] = useState<AppWindow | null>(null);
  const [isWindowMaximized, setMaximized] = useState(false);

  // eslint-disable-next-line react-hooks/set-state-in-effect -- the host's window is there only in the browser, after hydration
  useEffect(() => setAppWindow(currentWindow), []);

  useEffect(() => {
    if (!appWindow || os.type() === "macos") return;
    const refresh = () => void appWindow.isMaximized().then(setMaximized);
    refresh();
    return endWithEffect(appWindow.onResized(refresh));
  }, [appWindow]);

  const withWindow = useCallback(
    (act: (window: AppWindow) => Promise<unknown>) => async () => {
      if (appWindow) await act(appWindow);
    },
    [appWindow],
  );

  const value = useMemo<WindowControlsValue>(
    () => ({
      appWindow,
      isWindowMaximized,
      minimizeWindow: withWindow((window) => window.minimize()),
      maximizeWindow: withWindow((window) => window.toggleMaximize()),
      fullscreenWindow: withWindow(async (window) => window.setFullscreen(!(await window.isFullscreen()))),
      closeWindow: withWindow((window) => window.close()),
    }),
    [appWindow, isWindowMaximized, withWindow],
  );
  return <WindowControlsContext.Provider value={value}>{children}</WindowControlsContext.Provider>;
}

function Glyph({ kind, size }: { kind: "minimize" | "maximize" | "restore" | "close"; size: number }) {
  const common = { width: size, height: size, viewBox: "0 0 10 10", fill: "none", stroke: "currentColor", strokeWidth: 1 } as const;
  if (kind === "minimize")
    return (
      <svg {...common}>
        <path d="M0 5.5h10" />
      </svg>
    );
  if (kind === "maximize")
    return (
      <svg {...common}>
        <rect x="0.5" y="0.5" width="9" height="9" rx="1" />
      </svg>
    );
  if (kind === "restore")
    return (
      <svg {...common} viewBox="0 0 10 11">
        <rect x="0.5" y="2.5" width="7" height="8" rx="1" />
        <path d="M2.5 2.5v-1a1 1 0 0 1 1-1h5a1 1 0 0 1 1 1v6a1 1 0 0 1-1 1h-1" />
      </svg>
    );
  return (
    <svg {...common}>
      <path d="M0.5 0.5l9 9M9.5 0.5l-9 9" />
    </svg>
  );
}

function ControlButtons({ platform }: { platform: "windows" | "gnome" }) {
  const { isWindowMaximized, minimizeWindow, maximizeWindow, closeWindow } = useWindowControls();
  const t = useTranslator();
  const middle = isWindowMaximized ? "restore" : "maximize";
  const names = { minimize: t("windowBar.controls.minimize"), middle: t(`windowBar.controls.${middle}`), close: t("windowBar.files.close") };
  if (platform === "windows") {
    const button = "flex h-10 max-h-10 w-[46px] cursor-default items-center justify-center bg-transparent";
    // Written out rather than merged: the first frame draws these before the platform is known.
    const plain = `${button} hover:bg-accent active:bg-accent/70`;
    const close = `${button} hover:bg-[#c42b1c] active:bg-[#c42b1c]/90`;
    return (
      <div className="flex h-10 opacity-[0.8956]">
        <button type="button" data-control="minimize" className={plain} aria-label={names.minimize} onClick={() => void minimizeWindow()}>
          <Glyph kind="minimize" size={10} />
        </button>
        <button type="button" data-control="maximize" className={plain} aria-label={names.middle} onClick={() => void maximizeWindow()}>
          <Glyph kind={middle} size={10} />
        </button>
        <button type="button" data-control="close" className={close} aria-label={names.close} onClick={() => void closeWindow()}>
          <Glyph kind="close" size={10} />
        </button>
      </div>
    );
  }
  const round =
    "flex h-6 w-6 cursor-default items-center justify-center rounded-full bg-[#dadada] text-[#3d3d3d] hover:bg-[#d1d1d1] active:bg-[#bfbfbf] dark:bg-[#373737] dark:text-white dark:hover:bg-[#424242] dark:active:bg-[#565656]";
  return (
    <div className="mr-2.5 flex items-center gap-[13px]">
      <button type="button" data-control="minimize" className={round} aria-label={names.minimize} onClick={() => void minimizeWindow()}>
        <Glyph kind="minimize" size={9} />
      </button>
      <button type="button" data-control="maximize" className={round} aria-label={names.middle} onClick={() => void maximizeWindow()}>
        <Glyph kind={middle} size={isWindowMaximized ? 9 : 8} />
      </button>
      <button type="button" data-control="close" className={round} aria-label={names.close} onClick={() => void closeWindow()}>
        <Glyph kind="close" size={8} />
      </button>
    </div>
  );
}

export interface WindowControlsProps extends HTMLAttributes<HTMLDivElement> {
  platform: WindowBarStyle;
  justify?: boolean;
  hide?: boolean;
  hideMethod?: "display" | "visibility";
}

/** The box's own classes, none overriding another: hidden by display takes the place of "flex". */
export function ownClasses(justify: boolean, hide: boolean, hideMethod: "display" | "visibility"): string {
  return clsx(hide && hideMethod === "display" ? "hidden" : "flex", "items-center", justify && "ml-auto", hide && hideMethod === "visibility" && "invisible");
}

/** Minimise, maximise or restore, and close, drawn in the Windows or the GNOME style; nothing on macOS. */
export function WindowControls({ platform, justify = false, hide = false, hideMethod = "display", className, ...props }: WindowControlsProps) {
  return (
    <WindowControlsProvider>
      <div className={withCallerClasses(ownClasses(justify, hide, hideMethod), className)} {...props}>
        {platform !== "macos" && <ControlButtons platform={platform} />}
      </div>
    </WindowControlsProvider>
  );
}
