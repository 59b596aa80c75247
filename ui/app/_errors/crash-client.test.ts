// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Event } from "@sentry/browser";
import { installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { project } from "@/tests/store/fixtures";
import { useAppStore } from "@/app-store";
import { bridgeBreadcrumb, bridgeTransport, createPageCrashClient, resetHandOver } from "./crash-client";
import { enrichEvent } from "./crash-enrichment";

let bridge: FakeBridge;

beforeEach(() => {
  bridge = installFakeBridge({ os: { type: "linux", platform: "linux", version: "6.1.0", arch: "x86_64" }, appVersion: "1.0.8" });
  resetHandOver();
  useAppStore.setState({ loaded: false, project: null });
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  bridge.uninstall();
  vi.restoreAllMocks();
});

const baseEvent = (): Event => ({ event_id: "1", server_name: "host-7", tags: { kept: "yes", server_name: "host-7" }, contexts: { browser: { name: "WebKit" } } });

describe("enrichEvent", () => {
  it("adds the application and system facts, keeps what the event had, and drops the server name", async () => {
    const event = await enrichEvent(baseEvent());
    expect(event.release).toBe("Kestovar By Veltrane@1.0.8");
    expect(event.server_name).toBeUndefined();
    expect(event.tags).toEqual({ kept: "yes", app_version: "1.0.8", os_platform: "linux" });
    expect(event.contexts).toEqual({
      browser: { name: "WebKit" },
      app: { app_name: "Kestovar By Veltrane", app_version: "1.0.8", shell_version: "2.0.0" },
      os: { name: "linux", platform: "linux", version: "6.1.0", arch: "x86_64" },
    });
  });

  it.each([
    ["before the settings load, without a project", false, false, [], []],
    ["with the settings, without a project", true, false, ["language"], ["app_settings"]],
    ["with the settings and a project", true, true, ["language", "project_pack_type"], ["app_settings", "current_project"]],
  ])("%s", async (_case, loaded, withProject, tags, contexts) => {
    const open = withProject ? project({ packType: "world_skin" as never }) : null;
    useAppStore.setState({ loaded, language: "fr", deleteProjectEveryTime: 30, project: open });
    const event = await enrichEvent(baseEvent());
    for (const tag of ["language", "project_pack_type"]) expect(Object.hasOwn(event.tags ?? {}, tag)).toBe(tags.includes(tag));
    for (const name of ["app_settings", "current_project"]) expect(Object.hasOwn(event.contexts ?? {}, name)).toBe(contexts.includes(name));
    if (loaded) expect(event.contexts?.app_settings).toMatchObject({ language: "fr", delete_project_days: 30, animated_layout: true });
    if (open) {
      expect(event.tags?.project_pack_type).toBe("world_skin");
      expect(event.contexts?.current_project).toMatchObject({ uuid: open.uuid, pack_type: "world_skin", has_skin_pack: Boolean(open.skinPack) });
    }
  });

  it("sends the event as it was when the facts cannot be read (a plain browser)", async () => {
    bridge.uninstall();
    const event = await enrichEvent(baseEvent());
    expect(event).toEqual(baseEvent());
    expect(console.error).toHaveBeenCalledWith("Error enriching Sentry event:", expect.anything());
  });
});

describe("the bridge hand-over", () => {
  const envelope = [{ event_id: "1" }, [[{ type: "event" }, { message: "boom" }]]] as never;
  const transport = () => bridgeTransport({ url: "https://x.invalid", recordDroppedEvent: () => {} } as never);

  it("hands envelopes and breadcrumbs to the host, skipping breadcrumbs of the host's own IPC", async () => {
    await expect(transport().send(envelope)).resolves.toBeDefined();
    bridgeBreadcrumb({ category: "ui.click", message: "button" });
    bridgeBreadcrumb({ category: "fetch", data: { url: "kestovar://localhost/__kestovar_ipc/plugin%3Afs%7Cexists" } });
    await vi.waitFor(() => expect(bridge.breadcrumbs).toHaveLength(1));
    expect(bridge.envelopes).toHaveLength(1);
    expect(bridge.breadcrumbs[0]).toMatchObject({ category: "ui.click" });
  });

  it("switches itself off after the first failed hand-over, and the SDK never sees a failure", async () => {
    bridge.fail("plugin:sentry|envelope", "bridge gone");
    await expect(transport().send(envelope)).resolves.toBeDefined();
    await expect(transport().send(envelope)).resolves.toBeDefined();
    bridgeBreadcrumb({ category: "ui.click" });
    expect(bridge.callsTo("plugin:sentry|envelope")).toHaveLength(1);
    expect(bridge.callsTo("plugin:sentry|breadcrumb")).toHaveLength(0);
    expect(console.error).toHaveBeenCalledTimes(1);
  });
});

describe("the page's own client", () => {
  it("sends nothing without an address", async () => {
    const { scope, client } = createPageCrashClient(undefined);
    scope.captureException(new Error("not sent"));
    await client.flush(100);
    expect(bridge.envelopes).toEqual([]);
  });

  it("sends enriched events through the host when an address was built in", async () => {
    const { scope, client } = createPageCrashClient("https://0123456789abcdef@crash.invalid/1");
    scope.captureException(new Error("sent 91c2"));
    await client.flush(1000);
    await vi.waitFor(() => expect(bridge.envelopes.some((body) => body.includes("sent 91c2"))).toBe(true));
    const body = bridge.envelopes.find((text) => text.includes("sent 91c2"))!;
    expect(body).toContain('"release":"Kestovar By Veltrane@1.0.8"');
    expect(body).toContain('"os_platform":"linux"');
  });
});
