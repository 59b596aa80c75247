// Process plugin.
import { viaHost } from "./bridge";

/** Restarts the application; the page ends with it. */
export function relaunch(): Promise<void> {
  return viaHost((api) => api.process.relaunch());
}
