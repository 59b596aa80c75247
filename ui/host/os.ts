// Operating-system facts: platform, arch, version, type, family, eol and exe extension are injected
// at page start (no command); locale and host name are queries, of which the host refuses the host name.
import { hostPart, viaHost } from "./bridge";

const facts = () => hostPart("os", "The operating-system values are not injected outside the host window");

export function platform(): string {
  return facts().platform();
}

export function arch(): string {
  return facts().arch();
}

export function version(): string {
  return facts().version();
}

export function type(): string {
  return facts().type();
}

export function family(): string {
  return facts().family();
}

export function eol(): string {
  return facts().eol();
}

export function exeExtension(): string {
  return facts().exeExtension();
}

/** A BCP-47 tag such as "es-ES", or null when the system gives none. */
export function locale(): Promise<string | null> {
  return viaHost((api) => api.os.locale());
}

/** Refused by the host's access policy; kept for the analytics identifier's fallback chain. */
export function hostname(): Promise<string | null> {
  return viaHost((api) => api.os.hostname());
}
