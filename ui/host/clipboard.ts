// Clipboard plugin.
import { invoke } from "./bridge";

export function writeClipboardText(text: string): Promise<void> {
  return invoke<void>("plugin:clipboard-manager|write_text", { text });
}
