// The page's link to the host window: the objects the host injects at document start.

export interface InvokeOptions {
  headers?: Record<string, string>;
}

/** One JSON object of camelCase arguments, or raw bytes for the binary commands. */
export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

export interface HostInternals {
  invoke(command: string, args: InvokeArgs, options?: InvokeOptions): Promise<unknown>;
  transformCallback(callback: (payload: unknown) => void, once: boolean): number;
  runCallback(id: number, payload: unknown): void;
  convertFileSrc(path: string): string;
}

export interface InjectedOsInfo {
  platform: string;
  arch: string;
  version: string;
  type: string;
  family: string;
  eol: string;
  exeExtension: string;
}

export interface InjectedPathInfo {
  sep: string;
  delimiter: string;
}

export interface HostGlobals {
  os: InjectedOsInfo;
  path: InjectedPathInfo;
}

interface HostGlobalScope {
  __KESTOVAR_INTERNALS__?: HostInternals;
  __KESTOVAR__?: Partial<HostGlobals>;
}

function scope(): HostGlobalScope {
  return globalThis as unknown as HostGlobalScope;
}

/** True when the page runs inside the host window. */
export function hasHostBridge(): boolean {
  const internals = scope().__KESTOVAR_INTERNALS__;
  return typeof internals === "object" && internals !== null && typeof internals.invoke === "function";
}

export const NO_BRIDGE_ERROR = "The host bridge is not available outside the host window";

function internals(): HostInternals {
  const found = scope().__KESTOVAR_INTERNALS__;
  if (!hasHostBridge() || !found) throw new Error(NO_BRIDGE_ERROR);
  return found;
}

/**
 * Sends one command to the host. Rejects with the host's error text (a string) when the host
 * refuses or fails, and with NO_BRIDGE_ERROR (also a string) outside the host window.
 */
export function invoke<T = unknown>(command: string, args: InvokeArgs = {}, options?: InvokeOptions): Promise<T> {
  if (!hasHostBridge()) return Promise.reject(NO_BRIDGE_ERROR);
  return internals().invoke(command, args, options) as Promise<T>;
}

/** Registers a page function the host can call back; answers its callback id. */
export function transformCallback<T>(callback: (payload: T) => void, once = false): number {
  return internals().transformCallback(callback as (payload: unknown) => void, once);
}

/** The local-file ("asset:") address of an absolute path, for images under the application data folder. */
export function convertFileSrc(path: string): string {
  return internals().convertFileSrc(path);
}

/** The operating-system values the host injects; throws outside the host window. */
export function injectedOs(): InjectedOsInfo {
  const os = scope().__KESTOVAR__?.os;
  if (!os) throw new Error("The operating-system values are not injected outside the host window");
  // The host's script offers each value as a function; read them as values.
  const read = (value: unknown) => String(typeof value === "function" ? (value as () => unknown)() : value);
  return {
    platform: read(os.platform),
    arch: read(os.arch),
    version: read(os.version),
    type: read(os.type),
    family: read(os.family),
    eol: read(os.eol),
    exeExtension: read(os.exeExtension),
  };
}

/** The path values the host injects; throws outside the host window. */
export function injectedPath(): InjectedPathInfo {
  const path = scope().__KESTOVAR__?.path;
  if (!path) throw new Error("The path values are not injected outside the host window");
  return path;
}
