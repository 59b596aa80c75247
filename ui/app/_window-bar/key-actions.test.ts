import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { FAKE_APP_DATA, installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { useAppStore } from "@/app-store";
import { useStepsStore } from "@/store";
import { memoryStorage, resetSteps } from "@/tests/store/test-support";
import { DISCORD_URL, REPORT_BUG_URL, REPOSITORY_URL } from "./external-links";
import { handleMenuAction, handleShortcutKey, type BarActionContext, type BarKeyModals } from "./key-actions";
import { closeWithPrompt, RESET_DELAY_MS } from "./project-actions";

let bridge: FakeBridge;
let pushed: string[];
let replaced: string[];
let modals: BarKeyModals & { calls: string[] };
let context: BarActionContext;

function fakeModals(): BarKeyModals & { calls: string[] } {
  const calls: string[] = [];
  const record =
    (name: string) =>
    (...args: unknown[]) =>
      void calls.push(args.length && typeof args[0] === "string" ? `${name}:${args[0]}` : name);
  return {
    calls,
    isSettingsModalOpen: false,
    isImportModalOpen: false,
    openSettingsModal: record("openSettings"),
    closeSettingsModal: record("closeSettings"),
    openImportModal: record("openImport"),
    closeImportModal: record("closeImport"),
    openConfirmModal: record("openConfirm"),
    openDeleteProjectModal: vi.fn((next?: () => void) => {
      calls.push("openDeleteProject");
      next?.();
    }),
  };
}

const key = (value: string, extra: Partial<KeyboardEvent> = {}) => {
  const event = { key: value, metaKey: false, ctrlKey: true, shiftKey: false, preventDefault: vi.fn(), ...extra };
  return event;
};

async function openProject(packType: "world" | "skin" = "world") {
  await useAppStore.getState().createProject(packType);
}

beforeEach(() => {
  vi.stubGlobal("localStorage", memoryStorage());
  bridge = installFakeBridge({ sessionUuid: "0b9f5a52-2d8e-4f4b-9a51-8d1e3f6c7a20", os: { type: "linux" } });
  useAppStore.setState({ project: null, packaging: false, loadedSession: true, sessionUUID: "0b9f5a52-2d8e-4f4b-9a51-8d1e3f6c7a20" });
  useAppStore.getState().changeMessages({});
  resetSteps();
  pushed = [];
  replaced = [];
  modals = fakeModals();
  context = { navigator: { push: (r) => void pushed.push(r), replace: (r) => void replaced.push(r) }, modals: () => modals };
  vi.spyOn(toast, "error");
});
afterEach(() => {
  bridge.uninstall();
  vi.unstubAllGlobals();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("handleShortcutKey", () => {
  it.each([
    ["a plain key", key("q", { ctrlKey: false }), false, []],
    ["Ctrl+,", key(","), true, ["openSettings"]],
    ["Cmd+,", key(",", { ctrlKey: false, metaKey: true }), true, ["openSettings"]],
    ["Ctrl+I", key("i"), true, ["openImport:NORMAL"]],
    ["Ctrl+S in a release build", key("s"), false, []],
    ["Ctrl+E without a project", key("e"), true, []],
    ["Ctrl+Q with Caps Lock", key("Q"), false, []],
    ["Ctrl+U", key("u"), false, []],
  ])("%s", async (_case, event, prevented, calls) => {
    await handleShortcutKey(event, context);
    expect(event.preventDefault).toHaveBeenCalledTimes(prevented ? 1 : 0);
    expect(modals.calls).toEqual(calls);
    expect(pushed).toEqual([]);
  });

  it("toggles the settings and import dialogs closed when they are open, from the keys and the native menu", async () => {
    modals.isSettingsModalOpen = true;
    modals.isImportModalOpen = true;
    await handleShortcutKey(key(","), context);
    await handleShortcutKey(key("i"), context);
    await handleMenuAction("settings", context);
    await handleMenuAction("import_file", context);
    expect(modals.calls).toEqual(["closeSettings", "closeImport", "closeSettings", "closeImport"]);
  });

  it.each([
    ["i", true],
    ["I", true],
  ])("Ctrl+Shift with the key read as %j opens the project's work tree", async (value) => {
    await openProject();
    const uuid = useAppStore.getState().project!.uuid;
    await handleShortcutKey(key(value, { shiftKey: true }), context);
    expect(bridge.launched).toEqual([`${FAKE_APP_DATA}/Projects/${uuid}/out/`]);
    expect(modals.calls).toEqual([]);
  });

  it("Ctrl+E with a project goes to the package step, and Ctrl+Q asks before closing", async () => {
    await openProject("skin");
    await handleShortcutKey(key("e"), context);
    expect(pushed).toEqual(["/project/package/"]);
    expect(useStepsStore.getState().currentStep).toBe(3);
    bridge.dialogAnswers.confirm = false;
    await handleShortcutKey(key("q"), context);
    expect(bridge.callsTo("plugin:dialog|confirm")).toHaveLength(1);
    expect(bridge.window.closed).toBe(false);
  });

  it("Ctrl+H minimises the focused window and shows it", async () => {
    await handleShortcutKey(key("h"), context);
    await vi.waitFor(() => expect(bridge.commands()).toEqual(expect.arrayContaining(["plugin:window|is_focused", "plugin:window|show", "plugin:window|minimize"])));
  });
});

describe("handleMenuAction", () => {
  it.each([
    ["import_file", ["openImport:NORMAL"], []],
    ["settings", ["openSettings"], []],
    ["save_file", [], []],
    ["export_file", [], []],
    ["open_project_folder", [], []],
    ["reset_project", [], []],
    ["unknown_id", [], []],
  ])("%s without a project", async (id, calls, routes) => {
    await handleMenuAction(id, context);
    expect(modals.calls).toEqual(calls);
    expect(pushed).toEqual(routes);
    expect(bridge.launched).toEqual([]);
  });

  it("reset_project without a project says the project is missing", async () => {
    await handleMenuAction("reset_project", context);
    expect(toast.error).toHaveBeenCalledWith("settings.missingProject");
  });

  it.each([
    ["report_bug", REPORT_BUG_URL],
    ["discord", DISCORD_URL],
    ["about", REPOSITORY_URL],
  ])("%s opens its page with the desktop", async (id, url) => {
    await handleMenuAction(id, context);
    expect(bridge.shellOpened).toEqual([{ path: url }]);
  });

  it("home replaces the route and keeps the project", async () => {
    await openProject();
    await handleMenuAction("home", context);
    expect(replaced).toEqual(["/"]);
    expect(useAppStore.getState().project).not.toBeNull();
  });

  it("reset_project with a project goes home and removes the project 300 ms after Continue", async () => {
    await openProject();
    const uuid = useAppStore.getState().project!.uuid;
    expect(bridge.fs.exists(`${FAKE_APP_DATA}/Projects/${uuid}`)).toBe(true);
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    await handleMenuAction("reset_project", context);
    expect(pushed).toEqual(["/"]);
    expect(useAppStore.getState().project).not.toBeNull();
    await vi.advanceTimersByTimeAsync(RESET_DELAY_MS);
    vi.useRealTimers();
    await vi.waitFor(() => expect(useAppStore.getState().project).toBeNull());
    expect(bridge.fs.exists(`${FAKE_APP_DATA}/Projects/${uuid}`)).toBe(false);
  });

  it("refuses a second packaging run while one is going", async () => {
    const packageProject = vi.fn(async () => {});
    await openProject();
    useAppStore.setState({ packageProject, packaging: true });
    await handleMenuAction("save_unfinished_package", context);
    await handleMenuAction("reset_project", context);
    expect(packageProject).not.toHaveBeenCalled();
    expect(modals.calls).toEqual([]);
    expect(toast.error).toHaveBeenCalledWith("windowBar.packagingInProgress");
    useAppStore.setState({ packaging: false });
    await handleMenuAction("save_unfinished_package", context);
    expect(packageProject).toHaveBeenCalledWith(true);
    useAppStore.setState({ packageProject: undefined });
  });
});

describe("closeWithPrompt", () => {
  it("closes at once without a project", async () => {
    await closeWithPrompt();
    expect(bridge.callsTo("plugin:dialog|confirm")).toHaveLength(0);
    expect(bridge.window.closed).toBe(true);
  });

  it("saves the project and the session before closing when confirmed", async () => {
    await openProject();
    bridge.dialogAnswers.confirm = true;
    const writes = bridge.callsTo("plugin:fs|write_file").length;
    await closeWithPrompt();
    expect(bridge.callsTo("plugin:fs|write_file").length).toBeGreaterThan(writes);
    expect(bridge.window.closed).toBe(true);
  });

  it("keeps the window open and tells the user when the save fails", async () => {
    await openProject();
    bridge.dialogAnswers.confirm = true;
    bridge.fail("plugin:fs|write_file", "disk full");
    await closeWithPrompt();
    expect(bridge.window.closed).toBe(false);
    expect(toast.error).toHaveBeenCalledWith("bw.saving.failed", expect.objectContaining({ id: "save-failed" }));
  });
});
