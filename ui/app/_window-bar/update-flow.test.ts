import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { useAppStore } from "@/app-store";
import { memoryStorage } from "@/tests/store/test-support";
import { CHECK_TOAST_ID, checkAtStartUp, downloadAndInstallUpdate, DOWNLOAD_TOAST_ID, promptUpdateDownload, RELAUNCH_DELAY_MS, runUpdateCheck } from "./update-flow";

let bridge: FakeBridge;
const UPDATE = { rid: 7, currentVersion: "1.0.8", version: "1.0.9", date: "2026-12-01" };

beforeEach(() => {
  vi.stubGlobal("localStorage", memoryStorage());
  bridge = installFakeBridge();
  useAppStore.setState({ checkNewVersion: false, foundNewVersion: false, downloadNewVersion: false, outputLogs: [] });
  useAppStore.getState().changeMessages({});
  for (const kind of ["info", "loading", "success", "error"] as const) vi.spyOn(toast, kind);
});
afterEach(() => {
  bridge.uninstall();
  vi.unstubAllGlobals();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const logs = () => useAppStore.getState().outputLogs.map((entry) => entry.message);

describe("checks", () => {
  it("at start-up: runs once, sets the flags, and drops a failure silently", async () => {
    bridge.update = UPDATE;
    await checkAtStartUp();
    await checkAtStartUp();
    expect(bridge.callsTo("plugin:updater|check")).toHaveLength(1);
    expect(useAppStore.getState()).toMatchObject({ foundNewVersion: true, checkNewVersion: true });
    useAppStore.setState({ checkNewVersion: false, foundNewVersion: false });
    bridge.fail("plugin:updater|check", "offline");
    await checkAtStartUp();
    expect(useAppStore.getState()).toMatchObject({ foundNewVersion: false, checkNewVersion: true });
    expect(toast.error).not.toHaveBeenCalled();
  });

  it("manual: clears the flag first, finds nothing or something, and passes a failure on", async () => {
    useAppStore.setState({ foundNewVersion: true });
    await runUpdateCheck();
    expect(useAppStore.getState().foundNewVersion).toBe(false);
    bridge.update = UPDATE;
    await runUpdateCheck();
    expect(useAppStore.getState().foundNewVersion).toBe(true);
    bridge.fail("plugin:updater|check", "offline");
    await expect(runUpdateCheck()).rejects.toBe("offline");
    expect(useAppStore.getState().foundNewVersion).toBe(false);
  });

  it("manual: says so when nothing is newer, and shows why a check failed", async () => {
    useAppStore.getState().changeMessages({ updates: { noNewUpdate: "Nothing newer", checkError: "No check" } });
    await runUpdateCheck();
    expect(toast.success).toHaveBeenCalledWith("Nothing newer", { id: CHECK_TOAST_ID });
    bridge.update = UPDATE;
    vi.mocked(toast.success).mockClear();
    await runUpdateCheck();
    expect(toast.success).not.toHaveBeenCalled();
    bridge.fail("plugin:updater|check", "offline");
    await expect(runUpdateCheck()).rejects.toBe("offline");
    expect(toast.error).toHaveBeenCalledWith("No check", { id: CHECK_TOAST_ID, description: "offline", duration: 5000 });
  });
});

describe("the prompt", () => {
  it("shows a toast and the confirm dialog; accepting asks for the download and hides the Update button", () => {
    const openConfirmModal = vi.fn();
    useAppStore.setState({ foundNewVersion: true });
    promptUpdateDownload({ openConfirmModal, openDeleteProjectModal: vi.fn() });
    expect(vi.mocked(toast.info).mock.calls[0][0]).toMatchObject({ props: { textKey: "updates.foundANewUpdate" } });
    const fields = openConfirmModal.mock.calls[0][0];
    expect(fields).toMatchObject({
      title: "updates.foundANewUpdate",
      description: "updates.updateAvailableMessage",
      confirmText: "updates.downloadNewVersion",
      closeText: "bw.cancel",
    });
    fields.onConfirm();
    expect(useAppStore.getState()).toMatchObject({ downloadNewVersion: true, foundNewVersion: false });
  });
});

describe("downloadAndInstallUpdate", () => {
  it("shows the progress in one toast, installs and relaunches 2000 ms later", async () => {
    bridge.update = UPDATE;
    bridge.downloadEvents = [
      { event: "Started", data: { contentLength: 400 } },
      { event: "Progress", data: { chunkLength: 100 } },
      { event: "Progress", data: { chunkLength: 202 } },
      { event: "Progress", data: { chunkLength: 98 } },
      { event: "Finished" },
    ];
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    await downloadAndInstallUpdate();
    const descriptions = vi.mocked(toast.loading).mock.calls.map(([, options]) => [options?.id, options?.description]);
    expect(descriptions).toEqual([
      [DOWNLOAD_TOAST_ID, "0%"],
      [DOWNLOAD_TOAST_ID, "25%"],
      [DOWNLOAD_TOAST_ID, "76%"],
      [DOWNLOAD_TOAST_ID, "100%"],
    ]);
    expect(toast.success).toHaveBeenCalledWith("updates.downloadComplete", expect.objectContaining({ id: DOWNLOAD_TOAST_ID, duration: 3000 }));
    expect(toast.success).toHaveBeenCalledWith("updates.installComplete", { duration: 3000 });
    expect(bridge.installed).toBe(true);
    expect(logs()).toContain("[INFO] [INFO] [download] → Descargados 302 de 400 bytes (76%)");
    await vi.advanceTimersByTimeAsync(RELAUNCH_DELAY_MS - 1);
    expect(bridge.restarts).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    await vi.waitFor(() => expect(bridge.restarts).toBe(1));
  });

  it("keeps 0% while the size is unknown", async () => {
    bridge.update = UPDATE;
    bridge.downloadEvents = [{ event: "Started", data: {} }, { event: "Progress", data: { chunkLength: 50 } }, { event: "Finished" }];
    await downloadAndInstallUpdate();
    expect(vi.mocked(toast.loading).mock.calls.map(([, options]) => options?.description)).toEqual(["0%", "0%"]);
  });

  it("does nothing when the second check finds no update", async () => {
    await downloadAndInstallUpdate();
    expect(toast.loading).not.toHaveBeenCalled();
    expect(bridge.callsTo("plugin:updater|download_and_install")).toHaveLength(0);
  });

  it("reports an install error in the download's toast, cut to 100 characters", async () => {
    bridge.update = UPDATE;
    bridge.fail("plugin:updater|download_and_install", `signature mismatch ${"x".repeat(200)}`);
    await downloadAndInstallUpdate();
    const [text, options] = vi.mocked(toast.error).mock.calls[0];
    expect(text).toBe("updates.installError");
    expect(options).toMatchObject({ id: DOWNLOAD_TOAST_ID, duration: 5000 });
    expect(String(options?.description)).toHaveLength(100);
    expect(bridge.restarts).toBe(0);
    expect(logs().some((line) => line.includes("Error al instalar la actualización"))).toBe(true);
  });

  it("reports a failed check before the download in a toast of its own", async () => {
    bridge.fail("plugin:updater|check", "offline");
    await downloadAndInstallUpdate();
    expect(toast.error).toHaveBeenCalledWith("updates.downloadError", { description: "offline", duration: 5000 });
  });
});
