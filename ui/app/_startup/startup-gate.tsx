"use client";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { useAppStore } from "@/app-store";
import { blockBrowserBehaviours } from "./blocked-browser-keys";
import { canShowPages, runStartupSequence } from "./startup-sequence";

/** Holds the pages back until the start-up loading allows them; renders nothing until then. */
export function StartupGate({ children }: { children: ReactNode }) {
  const loaded = useAppStore((state) => state.loaded);
  const isLanguageLoaded = useAppStore((state) => state.isLanguageLoaded);
  const deleteProjectEveryTime = useAppStore((state) => state.deleteProjectEveryTime);
  const [ready, setReady] = useState(false);
  const [settingsLoaded, setSettingsLoaded] = useState(false);
  const started = useRef(false);

  useEffect(() => blockBrowserBehaviours(), []);

  useEffect(() => {
    if (canShowPages({ loaded, isLanguageLoaded })) {
      // eslint-disable-next-line react-hooks/set-state-in-effect -- the store's start-up flags open the gate
      setReady(true);
      return;
    }
    if (started.current) return;
    started.current = true;
    // A failure of the session load reaches the page's rejection listener, which records it.
    void runStartupSequence(useAppStore, () => setSettingsLoaded(true)).then(() => setReady(true));
  }, [loaded, isLanguageLoaded]);

  useEffect(() => {
    if (settingsLoaded) void useAppStore.getState().purgeOldProjects(deleteProjectEveryTime);
  }, [settingsLoaded, deleteProjectEveryTime]);

  return ready ? <>{children}</> : null;
}
