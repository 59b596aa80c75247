// Shell plugin: open an address or path with the desktop's default handler (or the named program).
import { invoke } from "./bridge";

export function shellOpen(path: string, openWith?: string): Promise<void> {
  return invoke<void>("plugin:shell|open", { path, with: openWith });
}
