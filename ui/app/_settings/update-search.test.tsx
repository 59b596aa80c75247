// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act } from "react";
import { installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { useAppStore } from "@/app-store";
import { cleanUp, render } from "@/tests/dom/render";
import { useUpdateSearch } from "./update-search";

let bridge: FakeBridge;
let search: ReturnType<typeof useUpdateSearch>;
function Probe() {
  // eslint-disable-next-line react-hooks/globals -- the probe hands the hook's value to the test
  search = useUpdateSearch();
  return null;
}

const UPDATE = { rid: 1, currentVersion: "1.0.8", version: "1.0.9", date: null, body: null, rawJson: {} };

beforeEach(async () => {
  bridge = installFakeBridge();
  useAppStore.setState({ foundNewVersion: false, minecraftVersions: [{ value: "1.0.0", label: "1.0.0" }] });
  await render(<Probe />);
});
afterEach(async () => {
  await cleanUp();
  bridge.uninstall();
});

describe("Search for Updates", () => {
  it("refreshes the game versions even when some are held, then finds the update", async () => {
    bridge.update = UPDATE as never;
    await act(() => search.search());
    expect(bridge.commands().filter((command) => command === "get_bedrock_windows_versions" || command === "plugin:updater|check")).toEqual([
      "get_bedrock_windows_versions",
      "plugin:updater|check",
    ]);
    expect(useAppStore.getState().minecraftVersions.map((entry) => entry.value)).toEqual(["1.21.50", "1.21.40", "1.20.80"]);
    expect(useAppStore.getState().foundNewVersion).toBe(true);
  });

  it("runs one search for two quick presses and is busy meanwhile", async () => {
    let answer!: (value: unknown) => void;
    bridge.handle("plugin:updater|check", () => new Promise((resolve) => (answer = resolve)));
    let first!: Promise<void>;
    let second!: Promise<void>;
    act(() => {
      first = search.search();
      second = search.search();
    });
    await act(() => second);
    expect(search.searching).toBe(true);
    await act(async () => {
      await new Promise((resolve) => setTimeout(resolve, 0));
      answer(null);
      await first;
    });
    expect(search.searching).toBe(false);
    expect(bridge.callsTo("plugin:updater|check")).toHaveLength(1);
    expect(bridge.callsTo("get_bedrock_windows_versions")).toHaveLength(1);
  });

  it("ends a failing check with no update found and hands the failure on", async () => {
    bridge.fail("plugin:updater|check", "the service is down");
    bridge.fail("get_bedrock_windows_versions", "offline");
    useAppStore.setState({ foundNewVersion: true });
    await act(() => expect(search.search()).rejects.toBe("the service is down"));
    expect(search.searching).toBe(false);
    expect(useAppStore.getState().foundNewVersion).toBe(false);
    expect(useAppStore.getState().minecraftVersions.map((entry) => entry.value)).toEqual(["1.0.0"]);
  });
});
