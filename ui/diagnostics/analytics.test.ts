import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { captureException } from "@sentry/browser";
import { type FakeBridge, installFakeBridge } from "@/host/fake-bridge";
import { DEVICE_ID_STORAGE_KEY, getDeviceNativeId, trackAnalytic, useAnalytics } from "./analytics";
import { LogManager } from "./log-manager";
import { PRODUCT_SERVICE_TIMEOUT_MS, productApiClient } from "./product-service";
import { HANG, startLocalServer, type LocalServer } from "@/tests/support/loopback-server.mjs";

vi.mock("@sentry/browser", () => ({ captureException: vi.fn() }));

type Mode = "ok" | "error" | "hang";
let mode: Mode = "ok";
const received: Array<{ url?: string; body: string }> = [];
let server: LocalServer;

beforeAll(async () => {
  server = await startLocalServer((request) => {
    received.push({ url: request.url, body: request.body.toString() });
    if (mode === "hang") return HANG;
    return mode === "ok" ? { body: "{}" } : { status: 500, body: '{"error":"down"}' };
  });
  productApiClient.defaults.baseURL = server.url;
});

afterAll(() => server.close());

class MemoryStorage {
  private items = new Map<string, string>();
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.items.set(key, String(value));
  }
  removeItem(key: string): void {
    this.items.delete(key);
  }
}

let bridge: FakeBridge;
let storage: MemoryStorage;

beforeEach(() => {
  mode = "ok";
  received.length = 0;
  storage = new MemoryStorage();
  vi.stubGlobal("localStorage", storage);
  bridge = installFakeBridge({ deviceId: "hw-PLATFORM-1" });
  vi.mocked(captureException).mockClear();
});

afterEach(() => {
  bridge.uninstall();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("a build without a product service address", () => {
  it("sends nothing, asks the host nothing and reports nothing", async () => {
    const address = productApiClient.defaults.baseURL;
    productApiClient.defaults.baseURL = "";
    const errors = vi.spyOn(LogManager, "error");
    try {
      await trackAnalytic("debugMode", true);
    } finally {
      productApiClient.defaults.baseURL = address;
    }
    expect(received).toEqual([]);
    expect(bridge.calls).toEqual([]);
    expect(errors).not.toHaveBeenCalled();
    expect(captureException).not.toHaveBeenCalled();
  });
});

describe("the event record", () => {
  it("is posted to /analytics with its members in order and the platform-arch@version form", async () => {
    await trackAnalytic("debugMode", true);
    expect(received).toEqual([{ url: "/analytics", body: JSON.stringify({ name: "debugMode", value: true, nativeId: "hw-PLATFORM-1", appVersion: "macos-x86_64@1.0.8" }) }]);
  });

  it("carries numbers and texts unchanged", async () => {
    await trackAnalytic("deleteProjectEveryTime", 0);
    await trackAnalytic("exportedPackagedType", "world_skin");
    expect(received.map((r) => JSON.parse(r.body).value)).toEqual([0, "world_skin"]);
  });
});

describe("the device identifier chain", () => {
  it("uses the stored identifier without asking the host", async () => {
    storage.setItem(DEVICE_ID_STORAGE_KEY, "sys-stored");
    expect(await getDeviceNativeId()).toBe("sys-stored");
    expect(bridge.callsTo("get_device_unique_id")).toEqual([]);
  });

  it("stores the host's answer", async () => {
    const debug = vi.spyOn(LogManager, "debug");
    expect(await getDeviceNativeId()).toBe("hw-PLATFORM-1");
    expect(storage.getItem(DEVICE_ID_STORAGE_KEY)).toBe("hw-PLATFORM-1");
    expect(debug).toHaveBeenCalledWith(expect.stringContaining("[Analytics]"), "hw-PLATFORM-1");
    expect(debug).toHaveBeenCalledWith("[Analytics] Stored Native ID in localStorage");
  });

  it("builds device-<Base64> from the system when the host fails and the host name is answered", async () => {
    bridge.fail("get_device_unique_id", "no id");
    bridge.allow("plugin:os|hostname");
    const expected = `device-${Buffer.from("macos-x86_64-fake-host-14.5.0", "latin1").toString("base64")}`;
    expect(await getDeviceNativeId()).toBe(expected);
    expect(storage.getItem(DEVICE_ID_STORAGE_KEY)).toBe(expected);
  });

  it("falls back to a random UUID when the host answers empty and the host name is refused", async () => {
    bridge.deviceId = "";
    const error = vi.spyOn(LogManager, "error");
    const id = await getDeviceNativeId();
    expect(id).toMatch(/^fallback-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(storage.getItem(DEVICE_ID_STORAGE_KEY)).toBe(id);
    expect(error).toHaveBeenCalledWith("[Analytics] All device ID methods failed, using random UUID", "Command plugin:os|hostname not allowed by ACL");
  });

  it("falls back when a character of the system text is beyond one byte", async () => {
    bridge.deviceId = "";
    bridge.allow("plugin:os|hostname");
    bridge.handle("plugin:os|hostname", () => "Zoë’s Mac");
    expect(await getDeviceNativeId()).toMatch(/^fallback-/);
  });
});

describe("failures never reach the caller", () => {
  it("a 500 answer logs twice, reports three times and resolves", async () => {
    mode = "error";
    const error = vi.spyOn(LogManager, "error");
    await expect(trackAnalytic("animatedLayout", false)).resolves.toBeUndefined();
    expect(error.mock.calls.map((c) => c.slice(0, 2))).toEqual([
      ["[Analytics] Failed to send 'animatedLayout' analytics", { error: "down" }],
      ["[Analytics] Failed to send 'animatedLayout' analytics", expect.objectContaining({ response: expect.objectContaining({ status: 500 }) })],
    ]);
    const captures = vi.mocked(captureException).mock.calls;
    expect(captures).toHaveLength(3);
    expect(captures[2][1]).toEqual({ extra: { name: "animatedLayout", value: false } });
    expect(storage.getItem(DEVICE_ID_STORAGE_KEY)).toBe("hw-PLATFORM-1");
  });

  it("a service that never answers is given up after the time-out", async () => {
    expect(PRODUCT_SERVICE_TIMEOUT_MS).toBe(10_000);
    expect(productApiClient.defaults.timeout).toBe(10_000);
    productApiClient.defaults.timeout = 300;
    try {
      mode = "hang";
      const started = Date.now();
      await expect(trackAnalytic("exportedPackagedType", "world")).resolves.toBeUndefined();
      expect(Date.now() - started).toBeLessThan(5_000);
      expect(received).toHaveLength(1);
      expect(vi.mocked(captureException).mock.calls.at(-1)?.[1]).toEqual({ extra: { name: "exportedPackagedType", value: "world" } });
    } finally {
      productApiClient.defaults.timeout = PRODUCT_SERVICE_TIMEOUT_MS;
    }
  });

  it("outside the host window nothing is sent and a fallback identifier is stored", async () => {
    bridge.uninstall();
    await expect(trackAnalytic("language", "fr")).resolves.toBeUndefined();
    expect(received).toEqual([]);
    expect(storage.getItem(DEVICE_ID_STORAGE_KEY)).toMatch(/^fallback-/);
  });

  it("without local storage the event is not sent", async () => {
    vi.stubGlobal("localStorage", undefined);
    await expect(trackAnalytic("language", "fr")).resolves.toBeUndefined();
    expect(received).toEqual([]);
  });
});

describe("useAnalytics", () => {
  it("gives the same track function every time", () => {
    expect(useAnalytics()).toBe(useAnalytics());
    expect(useAnalytics().track).toBe(trackAnalytic);
  });
});
