// Application facts.
import { viaHost } from "./bridge";

export function getVersion(): Promise<string> {
  return viaHost((api) => api.app.getVersion());
}

export function getName(): Promise<string> {
  return viaHost((api) => api.app.getName());
}

/** The version of the window shell itself. */
export function getShellVersion(): Promise<string> {
  return viaHost((api) => api.app.getShellVersion());
}
