// @vitest-environment jsdom
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { act, Profiler } from "react";
import { useAppStore } from "@/app-store";
import { installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { cleanUp, render, settle } from "@/tests/dom/render";
import { GeneralSettings } from "./general-settings";

let bridge: FakeBridge | null = null;

beforeAll(async () => {
  await act(() => useAppStore.getState().changeLanguage("en", false));
});
afterEach(async () => {
  await cleanUp();
  bridge?.uninstall();
  bridge = null;
});

describe("the General tab", () => {
  it("draws again for a change of a setting it shows, not for other members of the store", async () => {
    bridge = installFakeBridge();
    let renders = 0;
    await render(
      <Profiler id="general" onRender={() => void (renders += 1)}>
        <GeneralSettings />
      </Profiler>,
    );
    await settle();
    const drawn = renders;
    await act(async () => useAppStore.setState({ outputLogs: [{ type: "INFO", message: "a line", date: new Date() }], sessionUUID: "another" }));
    expect(renders).toBe(drawn);
    const debugBox = () => document.querySelector('[role="checkbox"][aria-label="Toggle Debug Mode"]');
    const before = debugBox()?.getAttribute("aria-checked");
    await act(async () => useAppStore.setState({ debug: !useAppStore.getState().debug }));
    expect(renders).toBeGreaterThan(drawn);
    expect(debugBox()?.getAttribute("aria-checked")).toBe(before === "true" ? "false" : "true");
  });
});
