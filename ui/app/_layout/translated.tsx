"use client";
import { useAppStore } from "@/store";

/** A dictionary text that follows the loaded dictionary, for toasts raised before it has loaded. */
export function Translated({ textKey }: { textKey: string }) {
  const t = useAppStore((state) => state.t);
  useAppStore((state) => state.messages);
  return <>{t(textKey)}</>;
}
