"use client";
import { useTranslator } from "@/app-store";

/** A dictionary text that follows the loaded dictionary, for toasts raised before it has loaded. */
export function Translated({ textKey }: { textKey: string }) {
  const t = useTranslator();
  return <>{t(textKey)}</>;
}
