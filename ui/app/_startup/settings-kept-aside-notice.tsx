"use client";
import { useEffect } from "react";
import { toast } from "sonner";
import { useAppStore } from "@/app-store";

const NOTICE_ID = "settings-kept-aside";

/** Tells once that an unreadable settings file was kept aside: it stays until closed, in the current language. */
export function SettingsKeptAsideNotice() {
  const keptAs = useAppStore((state) => state.settingsKeptAside);
  const t = useAppStore((state) => state.t);
  const isLanguageLoaded = useAppStore((state) => state.isLanguageLoaded);

  // Not before a dictionary: the notice would show its keys.
  useEffect(() => {
    if (!keptAs || !isLanguageLoaded) return;
    const dismiss = () => useAppStore.getState().dismissSettingsKeptAside();
    toast.warning(t("settings.keptAside"), {
      id: NOTICE_ID,
      duration: Infinity,
      closeButton: true,
      description: t("settings.keptAsideDescription", { fileName: keptAs }),
      onDismiss: dismiss,
    });
  }, [keptAs, t, isLanguageLoaded]);

  return null;
}
