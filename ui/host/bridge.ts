// The page's link to the host window: the global API the host's scripts inject at document start.
import type { GlobalApi, InvokeArgs, InvokeOptions } from "./globals";

/** The outside services' addresses the host gives this run. */
export interface InjectedServices {
  productServiceUrl?: unknown;
}

interface HostGlobalScope {
  __KESTOVAR__?: GlobalApi;
  __KESTOVAR_SERVICES__?: InjectedServices;
}

function scope(): HostGlobalScope {
  return globalThis as unknown as HostGlobalScope;
}

function injected(): GlobalApi | undefined {
  const api = scope().__KESTOVAR__;
  return typeof api?.core?.invoke === "function" ? api : undefined;
}

/** True when the page runs inside the host window. */
export function hasHostBridge(): boolean {
  return injected() !== undefined;
}

export const NO_BRIDGE_ERROR = "The host bridge is not available outside the host window";

/** One part of the injected global API, for the values it holds; throws an Error of `missing` outside the host window. */
export function hostPart<K extends keyof GlobalApi>(part: K, missing = NO_BRIDGE_ERROR): GlobalApi[K] {
  const api = injected();
  if (!api) throw new Error(missing);
  return api[part];
}

/**
 * Sends through the injected global API. Rejects with the host's error text (a string) when the host
 * refuses or fails, and with NO_BRIDGE_ERROR (also a string) outside the host window.
 */
export function viaHost<T>(send: (api: GlobalApi) => Promise<T>): Promise<T> {
  const api = injected();
  return api ? send(api) : Promise.reject(NO_BRIDGE_ERROR);
}

/** Sends one command by its key, for the commands no injected script offers a binding for. */
export function invoke<T = unknown>(command: string, args: InvokeArgs = {}, options?: InvokeOptions): Promise<T> {
  return viaHost((api) => api.core.invoke(command, args, options) as Promise<T>);
}

/** The local-file ("asset:") address of an absolute path, for images under the application data folder. */
export function convertFileSrc(path: string): string {
  return hostPart("core").convertFileSrc(path);
}

/** The product web service's address the host gives this run; undefined outside the host window. */
export function injectedProductServiceUrl(): string | undefined {
  const url = scope().__KESTOVAR_SERVICES__?.productServiceUrl;
  return typeof url === "string" ? url : undefined;
}
