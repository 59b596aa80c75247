// Shell plugin: open an address or path with the desktop's default handler (or the named program).
import { viaHost } from "./bridge";

export function shellOpen(path: string, openWith?: string): Promise<void> {
  return viaHost((api) => api.shell.open(path, openWith));
}
