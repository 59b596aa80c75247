"use client";
import { useEffect } from "react";

/**
 * Keeps the control that the keyboard focuses in sight: every scroll box around it scrolls as little as
 * needed. A visually hidden input is shown by its label, which is what the user sees.
 */
export function FocusInView() {
  useEffect(() => {
    const reveal = (event: FocusEvent) => {
      const target = event.target;
      // A click focuses what is already under the pointer; only the keyboard can reach what is out of sight.
      if (!(target instanceof HTMLElement) || !target.matches(":focus-visible")) return;
      (target.closest("label") ?? target).scrollIntoView({ block: "nearest", inline: "nearest" });
    };
    document.addEventListener("focusin", reveal);
    return () => document.removeEventListener("focusin", reveal);
  }, []);
  return null;
}
