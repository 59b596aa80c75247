"use client";
import { useAppStore } from "./app-store";

/** The translator; `t` changes with the dictionary, so the component renders again when the language changes. */
export function useTranslator() {
  return useAppStore((state) => state.t);
}
