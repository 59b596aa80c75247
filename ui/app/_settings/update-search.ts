"use client";
import { useRef, useState } from "react";
import { useAppStore } from "@/app-store";
import { runUpdateCheck } from "../_window-bar/update-flow";

/**
 * Search for Updates: refreshes the game versions, then asks the updater as the window bar's manual
 * check does; a found update makes the window bar prompt. One search at a time; a failing check
 * rejects to the caller, after the search has ended.
 */
export function useUpdateSearch(): { searching: boolean; search: () => Promise<void> } {
  const [searching, setSearching] = useState(false);
  const running = useRef(false);
  const search = async () => {
    if (running.current) return;
    running.current = true;
    setSearching(true);
    try {
      await useAppStore.getState().getLatestMinecraftVersions(true);
      await runUpdateCheck();
    } finally {
      running.current = false;
      setSearching(false);
    }
  };
  return { searching, search };
}
