// Process plugin.
import { invoke } from "./bridge";

/** Restarts the application; the page ends with it. */
export function relaunch(): Promise<void> {
  return invoke<void>("plugin:process|restart", {});
}
