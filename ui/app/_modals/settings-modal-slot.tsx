"use client";

// The settings dialog mounts here: render `SettingsModal`. This file is loaded on demand, so the code
// behind the dialog (the changelog's markdown renderer among it) stays out of the first page.
export default function SettingsModalSlot() {
  return null;
}
