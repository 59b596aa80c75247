"use client";
import { SettingsModal } from "../_settings";

// Loaded on demand, so the code behind the dialog (the changelog's markdown renderer among it) stays
// out of the first page.
export default function SettingsModalSlot() {
  return <SettingsModal />;
}
