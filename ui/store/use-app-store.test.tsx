// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { create } from "zustand";
import { cleanUp, render } from "@/tests/dom/render";
import type { AppState } from "./app-state";
import { bindAppStore, useAppStore, type AppStore } from "./use-app-store";

/** A store holding only what these tests read; the composition root is never loaded here. */
const storeOf = (debug: boolean): AppStore => create<AppState>()(() => ({ debug }) as AppState);

function Debug() {
  return <p>{String(useAppStore((state) => state.debug))}</p>;
}

afterEach(cleanUp);

describe("useAppStore", () => {
  it("fails clearly while no store is bound, in a component as outside one", async () => {
    const message = "The application store was read before the composition root made it";
    expect(() => useAppStore.getState()).toThrow(message);
    expect(() => useAppStore.setState({ debug: true })).toThrow(message);
    expect(() => useAppStore.subscribe(() => {})).toThrow(message);
    await expect(render(<Debug />)).rejects.toThrow(message);
  });

  it("reads, changes and follows the bound store, and the one bound last", async () => {
    const first = storeOf(false);
    bindAppStore(first);
    const { container } = await render(<Debug />);
    expect(container.textContent).toBe("false");
    const seen: boolean[] = [];
    const stop = useAppStore.subscribe((state) => seen.push(state.debug));
    await act(async () => useAppStore.setState({ debug: true }));
    expect(first.getState().debug).toBe(true);
    expect(container.textContent).toBe("true");
    expect(seen).toEqual([true]);
    stop();

    const second = storeOf(false);
    bindAppStore(second);
    expect(useAppStore.getState()).toBe(second.getState());
    useAppStore.setState({ debug: true });
    expect(second.getState().debug).toBe(true);
    expect(useAppStore.getInitialState().debug).toBe(false);
  });
});
