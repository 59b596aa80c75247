import type { StoreApi } from "zustand";

declare global {
  interface Window {
    /** Set by a test before the page's script runs (a page test's init script, or the host started for tests). */
    __KESTOVAR_TEST_HOOKS__?: boolean;
    __KESTOVAR_TEST_STORE__?: StoreApi<unknown>;
  }
}

/** Hands the application's store to a test that asked for it; otherwise the page exposes nothing. */
export function exposeStoreToTests<State>(store: StoreApi<State>): void {
  if (typeof window !== "undefined" && window.__KESTOVAR_TEST_HOOKS__ === true) {
    window.__KESTOVAR_TEST_STORE__ = store as StoreApi<unknown>;
  }
}
