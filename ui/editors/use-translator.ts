"use client";
import { useAppStore } from "@/store";

/** The translator; the component renders again when the language changes. */
export function useTranslator() {
  useAppStore((state) => state.messages);
  return useAppStore((state) => state.t);
}
