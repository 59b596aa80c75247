"use client";
import { useEffect } from "react";

const OPEN_LAYER_SELECTOR = '[role="dialog"], [role="alertdialog"], [role="menu"], [data-radix-popper-content-wrapper]';

/** Clears a body pointer lock that a closed dialog or menu left behind. */
export function PointerEventsGuard() {
  useEffect(() => {
    const body = document.body;
    const observer = new MutationObserver(() => {
      if (body.style.pointerEvents === "none" && !document.querySelector(OPEN_LAYER_SELECTOR)) body.style.pointerEvents = "";
    });
    observer.observe(body, { attributes: true, attributeFilter: ["style"] });
    return () => observer.disconnect();
  }, []);
  return null;
}
