"use client";
// The application store as the page reads it: a hook for components (`useAppStore(selector)`) and
// `getState`, `setState`, `subscribe` for code outside them. The composition root makes the page's store
// from every slice and binds it here, below the features, so that a feature reads the store without
// importing the root, which imports the feature.
import type { StoreApi, UseBoundStore } from "zustand";
import type { AppState } from "./app-state";

export type AppStore = UseBoundStore<StoreApi<AppState>>;

let bound: AppStore | null = null;

/** Makes `store` the one `useAppStore` reads; the composition root calls it as its module runs. */
export function bindAppStore(store: AppStore): void {
  bound = store;
}

function boundStore(): AppStore {
  if (!bound) throw new Error("The application store was read before the composition root made it");
  return bound;
}

export const useAppStore = Object.assign(<T>(selector?: (state: AppState) => T) => boundStore()(selector as (state: AppState) => T), {
  getState: () => boundStore().getState(),
  getInitialState: () => boundStore().getInitialState(),
  setState: (...change: unknown[]) => (boundStore().setState as (...change: unknown[]) => void)(...change),
  subscribe: (listener: (state: AppState, previous: AppState) => void) => boundStore().subscribe(listener),
}) as AppStore;

/** The translator; `t` changes with the dictionary, so the component renders again when the language changes. */
export function useTranslator() {
  return useAppStore((state) => state.t);
}
