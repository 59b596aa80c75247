// Application facts.
import { invoke } from "./bridge";

export function getVersion(): Promise<string> {
  return invoke<string>("plugin:app|version", {});
}

export function getName(): Promise<string> {
  return invoke<string>("plugin:app|name", {});
}

/** The version of the window shell itself. */
export function getShellVersion(): Promise<string> {
  return invoke<string>("plugin:app|shell_version", {});
}
