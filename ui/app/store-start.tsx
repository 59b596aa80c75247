"use client";

import { useEffect } from "react";
import { startStore, useAppStore } from "@/store";

// Runs the store's loading sequence once per document: settings, session record, purge.
export function StoreStart() {
  useEffect(() => {
    void startStore(useAppStore);
  }, []);
  return null;
}
