// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { useAppStore } from "@/app-store";
import { cleanUp, render } from "@/tests/dom/render";
import { ErrorHandler } from "./error-handler";
import { installGlobalErrorListeners } from "./global-listeners";
import { RESTART_DELAY_MS, handleUIError, recordUIError } from "./report";

let bridge: FakeBridge | null = null;

beforeEach(() => {
  useAppStore.setState({ outputLogs: [] });
  useAppStore.getState().changeMessages({});
  vi.spyOn(toast, "error");
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(async () => {
  await cleanUp();
  bridge?.uninstall();
  bridge = null;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const buildLog = () => useAppStore.getState().outputLogs.map((entry) => entry.message);

describe("recordUIError and handleUIError", () => {
  it("records into the build log with the error's text, and toasts only when handled", () => {
    recordUIError("[test] [record] → failed", new Error("disk full"));
    handleUIError("[test] [handle] → failed", "plain reason");
    expect(buildLog()).toEqual(['[ERROR] [test] [record] → failed "disk full"', '[ERROR] [test] [handle] → failed "plain reason"']);
    expect(toast.error).toHaveBeenCalledTimes(1);
    expect(toast.error).toHaveBeenCalledWith("bw.unknownError");
  });

  it("never throws into its caller, even when the toast or the store fail", () => {
    vi.mocked(toast.error).mockImplementation(() => {
      throw new Error("no toaster");
    });
    const addError = useAppStore.getState().addError;
    useAppStore.setState({
      addError: () => {
        throw new Error("store broken");
      },
    });
    try {
      expect(() => handleUIError("[test] → failed", new Error("x"), true)).not.toThrow();
      expect(console.error).toHaveBeenCalledWith("Failed to add error to app store:", expect.any(Error));
      expect(console.error).toHaveBeenCalledWith("Failed to show error toast:", expect.any(Error));
    } finally {
      useAppStore.setState({ addError });
    }
  });

  it("restarts the application 5000 ms later in the host window, and never outside it", async () => {
    vi.useFakeTimers();
    handleUIError("[test] → outside", new Error("x"), true);
    await vi.advanceTimersByTimeAsync(RESTART_DELAY_MS + 1);
    bridge = installFakeBridge();
    handleUIError("[test] → inside", new Error("x"), true);
    await vi.advanceTimersByTimeAsync(RESTART_DELAY_MS - 1);
    expect(bridge.restarts).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(bridge.restarts).toBe(1);
  });
});

describe("window listeners", () => {
  it("record uncaught errors and unhandled rejections, without a toast or a restart", () => {
    installGlobalErrorListeners();
    installGlobalErrorListeners();
    window.dispatchEvent(new ErrorEvent("error", { error: new Error("click handler broke") }));
    window.dispatchEvent(new ErrorEvent("error", { message: "script error" }));
    const rejection = new Event("unhandledrejection") as Event & { reason?: unknown };
    window.dispatchEvent(rejection);
    expect(buildLog()).toEqual([
      '[ERROR] [GlobalErrorHandler] Unhandled error "click handler broke"',
      '[ERROR] [GlobalErrorHandler] Unhandled error "script error"',
      '[ERROR] [GlobalErrorHandler] Unhandled promise rejection "Unknown promise rejection"',
    ]);
    expect(toast.error).not.toHaveBeenCalled();
  });
});

describe("ErrorHandler", () => {
  function Broken(): never {
    throw new Error("page broke");
  }

  it("empties its area on a render error, reports it twice and restarts once after 5000 ms", async () => {
    bridge = installFakeBridge();
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const { container } = await render(
      <ErrorHandler>
        <Broken />
      </ErrorHandler>,
    );
    await vi.advanceTimersByTimeAsync(0);
    expect(container.innerHTML).toBe("");
    expect(buildLog()).toEqual(['[ERROR] [ErrorHandler] Boundary caught "page broke"', '[ERROR] [ErrorFallback] Render error "page broke"']);
    expect(toast.error).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(RESTART_DELAY_MS);
    await vi.waitFor(() => expect(bridge?.restarts).toBe(1));
  });
});
