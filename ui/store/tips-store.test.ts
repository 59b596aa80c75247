import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createTipsStore, TIPS_STORAGE_KEY } from "./tips-store";
import { memoryStorage } from "@/tests/store/test-support";

let storage: Storage;

beforeEach(() => {
  storage = memoryStorage();
  vi.stubGlobal("window", { localStorage: storage });
});
afterEach(() => vi.unstubAllGlobals());

describe("tips store", () => {
  it("remembers a seen tip in this run and the next", () => {
    const store = createTipsStore();
    expect(store.getState().isTipSeen("art.keyart")).toBe(false);
    store.getState().setTip("art.keyart", true);
    expect(store.getState().isTipSeen("art.keyart")).toBe(true);
    expect(JSON.parse(storage.getItem(TIPS_STORAGE_KEY)!)).toEqual({ state: { tips: { "art.keyart": true } }, version: 0 });
    expect(createTipsStore().getState().isTipSeen("art.keyart")).toBe(true);
  });

  it("keeps the other tips when one is set", () => {
    const store = createTipsStore();
    store.getState().setTip("art.keyart", true);
    store.getState().setTip("art.packIcon", true);
    store.getState().setTip("art.keyart", false);
    expect(store.getState().tips).toEqual({ "art.keyart": false, "art.packIcon": true });
  });

  it.each([
    ["another version", JSON.stringify({ state: { tips: { "art.keyart": true } }, version: 1 })],
    ["no version", JSON.stringify({ state: { tips: { "art.keyart": true } } })],
    ["text that is not JSON", "{tips"],
    ["tips that are not a record", JSON.stringify({ state: { tips: "all" }, version: 0 })],
  ])("ignores a stored record with %s", (_case, stored) => {
    storage.setItem(TIPS_STORAGE_KEY, stored);
    expect(createTipsStore().getState().tips).toEqual({});
  });

  it("works in memory when local storage refuses", () => {
    storage.setItem = () => {
      throw new Error("quota");
    };
    const store = createTipsStore();
    store.getState().setTip("art.partnerart", true);
    expect(store.getState().isTipSeen("art.partnerart")).toBe(true);
  });
});
