import { afterEach, describe, expect, it, vi } from "vitest";
import { create } from "zustand";
import { createAppStore, loadStoreCode } from "@/app-store/app-store";
import { installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { lazySlice, type LazySliceParts } from "./lazy-slice";

interface Counter {
  count: number;
  add: (step: number) => Promise<number>;
  reset: () => Promise<void>;
}

/** A store of one lazy counter whose code "loads" when `release` is called. */
function counterStore() {
  let release = () => {};
  const loads = vi.fn(() => new Promise<void>((resolve) => (release = resolve)));
  const parts: LazySliceParts<Counter, Counter> = {
    load: () =>
      loads().then(() => (set, get) => ({
        count: get().count,
        add: async (step) => {
          set({ count: get().count + step });
          return get().count;
        },
        reset: async () => set({ count: 0 }),
      })),
    fields: { count: 5 },
    actions: (later) => ({ add: later((slice) => slice.add), reset: later((slice) => slice.reset) }),
  };
  let load = () => Promise.resolve();
  const store = create<Counter>()((set, get) => {
    const slice = lazySlice(set, get, parts);
    load = slice.load;
    return slice.members;
  });
  return { store, loads, release: () => release(), load: () => load() };
}

describe("a lazy slice", () => {
  it("holds its fields from the start and loads its code once, for the first calls together", async () => {
    const { store, loads, release } = counterStore();
    expect(store.getState().count).toBe(5);
    const first = store.getState().add(1);
    const second = store.getState().add(2);
    expect(first).toBeInstanceOf(Promise);
    expect(store.getState().count).toBe(5);
    release();
    expect(await Promise.all([first, second])).toEqual([6, 8]);
    expect(loads).toHaveBeenCalledTimes(1);
  });

  it("runs an action at once when the code is there: what it sets before its first wait is set when it returns", async () => {
    const { store, release, load } = counterStore();
    const loaded = load();
    release();
    await loaded;
    const answer = store.getState().reset();
    expect(store.getState().count).toBe(0);
    expect(answer).toBeInstanceOf(Promise);
    await expect(answer).resolves.toBeUndefined();
  });

  it("takes no action that answers at once, which its stand-in could not", () => {
    const parts: LazySliceParts<{ now: () => number }, object> = {
      load: async () => () => ({ now: () => 1 }),
      fields: {},
      // @ts-expect-error -- a stand-in answers a promise, not the number
      actions: (later) => ({ now: later((slice) => slice.now) }),
    };
    expect(Object.keys(parts)).toEqual(["load", "fields", "actions"]);
  });
});

describe("the store's lazy slices", () => {
  let bridge: FakeBridge | null = null;
  afterEach(() => bridge?.uninstall());

  it("answer the import state as a promise before and after the import code has loaded", async () => {
    bridge = installFakeBridge();
    const store = createAppStore();
    const before = store.getState().getImportState();
    expect(before).toBeInstanceOf(Promise);
    expect(await before).toEqual(store.getState().importState);
    await loadStoreCode(store);
    await store.getState().setImportValue("acceptedImport", true);
    const after = store.getState().getImportState();
    expect(after).toBeInstanceOf(Promise);
    expect((await after).acceptedImport).toBe(true);
  });
});
