// Operating-system facts: platform, arch, version, type, family, eol and exe extension are injected
// at page start (no command); locale and host name are queries, of which the host refuses the host name.
import { injectedOs, invoke } from "./bridge";

export function platform(): string {
  return injectedOs().platform;
}

export function arch(): string {
  return injectedOs().arch;
}

export function version(): string {
  return injectedOs().version;
}

export function type(): string {
  return injectedOs().type;
}

export function family(): string {
  return injectedOs().family;
}

export function eol(): string {
  return injectedOs().eol;
}

export function exeExtension(): string {
  return injectedOs().exeExtension;
}

/** A BCP-47 tag such as "es-ES", or null when the system gives none. */
export function locale(): Promise<string | null> {
  return invoke<string | null>("plugin:os|locale", {});
}

/** Refused by the host's access policy; kept for the analytics identifier's fallback chain. */
export function hostname(): Promise<string | null> {
  return invoke<string | null>("plugin:os|hostname", {});
}
