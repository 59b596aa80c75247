// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { useAppStore } from "@/app-store";
import { named, project } from "@/tests/store/fixtures";
import type { OutputLog } from "@/store/model";
import { cleanUp, click, render, settle } from "@/tests/dom/render";
import { GENERAL_MESSAGES, familyMessages } from "./progress-messages";
import { logNumber, logsText } from "./build-logs-panel";
import { PackagePage } from "./package-page";

const push = vi.fn();
const track = vi.fn(async () => {});
vi.mock("next/navigation", () => ({ useRouter: () => ({ push }) }));
vi.mock("@/diagnostics", async (original) => ({ ...(await original<typeof import("@/diagnostics")>()), useAnalytics: () => ({ track }) }));

const heading = () => document.querySelector("h1")?.textContent;
const button = (text: string) => [...document.querySelectorAll("button")].find((b) => b.textContent?.includes(text));
const worldProject = () => project({ packType: "world", worldPack: named("moon base").worldPack });

beforeAll(async () => {
  await act(() => useAppStore.getState().changeLanguage("en", false));
});
beforeEach(() => {
  useAppStore.setState({
    project: worldProject(),
    packaging: false,
    packagingError: false,
    packagingRunning: false,
    passedForPackaging: false,
    outputZipFile: undefined,
    packagedUnfinished: false,
    outputLogs: [],
    debug: false,
  });
  push.mockReset();
  track.mockClear();
});
afterEach(async () => {
  await cleanUp();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("PackagePage", () => {
  it("offers Start Packaging, which runs a normal packaging and then sends the pack type, also when cancelled", async () => {
    const packageProject = vi.fn(async () => {});
    useAppStore.setState({ packageProject });
    await render(<PackagePage />);
    expect(heading()).toBe("LET THE MAGIC BEGIN");
    expect(document.querySelector('[data-testid="build-logs"]')).toBeNull();
    click(button("Start Packaging")!);
    await settle();
    expect(packageProject).toHaveBeenCalledWith();
    expect(track).toHaveBeenCalledWith("exportedPackagedType", "world");
  });

  it("shows the project's name, the dots and the rotating messages while packaging", async () => {
    vi.useFakeTimers();
    useAppStore.setState({ packaging: true, packagingRunning: true });
    await render(<PackagePage />);
    expect(heading()).toBe("Packaging... moonBaseWorld");
    expect(button("Start Packaging")).toBeUndefined();
    await act(async () => vi.advanceTimersByTime(1600));
    const shown = document.querySelector('[role="status"] p')?.textContent;
    const general = GENERAL_MESSAGES.map((key) => useAppStore.getState().t(key));
    expect(general).toContain(shown);
  });

  it("shows one message of the pack type's family right after the metadata step, then clears the flag", async () => {
    vi.useFakeTimers();
    vi.spyOn(Math, "random").mockReturnValue(0);
    useAppStore.setState({ packaging: true, passedForPackaging: true });
    await render(<PackagePage />);
    await act(async () => vi.advanceTimersByTime(700));
    expect(document.querySelector('[role="status"] p')?.textContent).toBe(useAppStore.getState().t(familyMessages("world")[0]));
    await act(async () => vi.advanceTimersByTime(1500));
    expect(useAppStore.getState().passedForPackaging).toBe(false);
  });

  it("heads an unnamed project with the packaging text and a blank, and calls it Your Project on success", async () => {
    useAppStore.setState({ project: project({ packType: "skin" }), packaging: true });
    await render(<PackagePage />);
    expect(heading()).toBe("Packaging... ");
    await act(async () => useAppStore.setState({ packaging: false, outputZipFile: "/tmp/a.zip" }));
    expect(heading()).toBe("Project packaged successfully");
    expect(document.body.textContent).toContain("Your Your Project has been successfully packaged");
  });

  it("shows the success screen once packaging ends with an archive; Package Again starts a new normal run", async () => {
    const packageProject = vi.fn(async () => {});
    useAppStore.setState({ packageProject, outputZipFile: "/tmp/moon.zip" });
    await render(<PackagePage />);
    expect(heading()).toBe("Project packaged successfully");
    expect(document.body.textContent).toContain("Your moonBaseWorld has been successfully packaged");
    click(button("Package Again")!);
    await settle();
    expect(packageProject).toHaveBeenCalledWith();
    expect(useAppStore.getState().outputZipFile).toBeUndefined();
    expect(heading()).toBe("LET THE MAGIC BEGIN");
  });

  it("says an archive of a forced run that passed over problems is unfinished, not ready", async () => {
    useAppStore.setState({ outputZipFile: "/tmp/moon.zip", packagedUnfinished: true });
    await render(<PackagePage />);
    expect(heading()).toBe("Unfinished package saved");
    expect(document.body.textContent).toContain("the package is not ready to submit");
    expect(document.body.textContent).not.toContain("successfully packaged");
  });

  it("starts a new project from the success screen: home first, then the fresh project", async () => {
    const startFreshProject = vi.fn(async () => {});
    useAppStore.setState({ startFreshProject, outputZipFile: "/tmp/moon.zip" });
    await render(<PackagePage />);
    click(button("Start New Project")!);
    await settle();
    expect(push).toHaveBeenCalledWith("/");
    expect(startFreshProject).toHaveBeenCalled();
    expect(useAppStore.getState().outputZipFile).toBeUndefined();
  });

  it("never shows success after an error; 3 s later the flags clear, but Start stays away while the run still writes", async () => {
    vi.useFakeTimers();
    useAppStore.setState({ packaging: true, packagingRunning: true, outputZipFile: "/tmp/old.zip" });
    await render(<PackagePage />);
    await act(async () => useAppStore.setState({ packagingError: true }));
    expect(useAppStore.getState().outputZipFile).toBeUndefined();
    expect(heading()).not.toBe("Project packaged successfully");
    await act(async () => vi.advanceTimersByTime(3000));
    expect(useAppStore.getState().packagingError).toBe(false);
    expect(useAppStore.getState().packaging).toBe(true);
    await act(async () => useAppStore.setState({ packagingRunning: false, packagingError: true }));
    await act(async () => vi.advanceTimersByTime(3000));
    expect(useAppStore.getState().packaging).toBe(false);
    expect(button("Start Packaging")).toBeDefined();
  });
});

const log = (type: OutputLog["type"], message: string): OutputLog => ({ type, message, date: new Date(2026, 0, 2, 3, 4, 5) });

describe("BuildLogsPanel", () => {
  let bridge: FakeBridge | undefined;
  afterEach(() => bridge?.uninstall());

  it("is shown in debug mode, closed at first, and lists the lines numbered and coloured when opened", async () => {
    useAppStore.setState({ debug: true, outputLogs: [log("INFO", "[INFO] one"), log("ERROR", "[ERROR] two"), log("WARN", "[WARN] three")] });
    await render(<PackagePage />);
    const panel = document.querySelector('[data-testid="build-logs"]')!;
    expect(panel.textContent).toContain("Build Logs3");
    expect(panel.querySelectorAll("li")).toHaveLength(0);
    click(button("Build Logs")!);
    const rows = [...panel.querySelectorAll("li")];
    expect(rows.map((row) => row.firstChild?.textContent)).toEqual(["00", "01", "02"]);
    expect(rows.map((row) => row.className.includes("text-red-400"))).toEqual([false, true, false]);
    expect(rows[0].className).toContain("text-green-400");
    expect(button("Copy Logs")).toBeUndefined();
    click(panel.querySelector('[title="Clear logs"]')!);
    expect(useAppStore.getState().outputLogs).toEqual([]);
  });

  it("copies the lines to the clipboard in the host window", async () => {
    bridge = installFakeBridge();
    const logs = [log("INFO", "[INFO] one"), log("ERROR", "[ERROR] two")];
    useAppStore.setState({ debug: true, outputLogs: logs });
    await render(<PackagePage />);
    click(button("Build Logs")!);
    click(button("Copy Logs")!);
    await settle();
    expect(bridge.clipboard).toBe(logsText(logs));
    expect(bridge.clipboard).toBe(`[${logs[0].date.toLocaleDateString()}]INFO: [INFO] one\n[${logs[1].date.toLocaleDateString()}]ERROR: [ERROR] two`);
  });

  it.each([
    [0, "00"],
    [9, "09"],
    [42, "42"],
    [100, "100"],
  ])("numbers the row at %i as %s", (index, expected) => {
    expect(logNumber(index)).toBe(expected);
  });
});
