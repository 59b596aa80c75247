// Clipboard plugin.
import { viaHost } from "./bridge";

export function writeClipboardText(text: string): Promise<void> {
  return viaHost((api) => api.clipboardManager.writeText(text));
}
