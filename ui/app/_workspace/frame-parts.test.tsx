// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { toast } from "sonner";
import { installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { useAppStore } from "@/app-store";
import { project } from "@/tests/store/fixtures";
import { cleanUp, render, settle } from "@/tests/dom/render";

const replace = vi.fn();
vi.mock("next/navigation", () => ({ useRouter: () => ({ push: vi.fn(), replace }) }));
const { ProjectValidator } = await import("./project-validator");
const { resetProject } = await import("../_settings/maintenance");
const { StatusFooter } = await import("./status-footer");

let bridge: FakeBridge | null = null;
beforeEach(() => {
  replace.mockClear();
  vi.spyOn(toast, "error");
  useAppStore.setState({ project: null, sessionUUID: "", outputLogs: [] });
  useAppStore.getState().changeMessages({});
});
afterEach(async () => {
  await cleanUp();
  bridge?.uninstall();
  bridge = null;
  vi.restoreAllMocks();
});

describe("ProjectValidator", () => {
  it("sends the user home once, with a toast and a log line, when no project is open", async () => {
    const { container } = await render(
      <ProjectValidator>
        <p>page</p>
      </ProjectValidator>,
    );
    expect(container.textContent).toBe("");
    expect(replace).toHaveBeenCalledExactlyOnceWith("/");
    expect(toast.error).toHaveBeenCalledExactlyOnceWith("pack.errors.noPack", { id: "not-editing-pack", closeButton: true });
    expect(useAppStore.getState().outputLogs.map((log) => log.message)).toEqual(["[ERROR] [ProjectValidator] [useEffect] → No project found to edit"]);
  });

  it("shows the page while a project with a part is open", async () => {
    useAppStore.setState({ project: project({ packType: "skin" as never, skinPack: {} as never }) });
    const { container } = await render(
      <ProjectValidator>
        <p>page</p>
      </ProjectValidator>,
    );
    expect(container.textContent).toBe("page");
    expect(replace).not.toHaveBeenCalled();
  });

  it("lets the settings' reset return home without its error; without a project later it warns again", async () => {
    bridge = installFakeBridge({ sessionUuid: "0b9f5a52-2d8e-4f4b-9a51-8d1e3f6c7a20" });
    useAppStore.setState({ project: project({ packType: "skin" as never, skinPack: {} as never }) });
    const page = await render(
      <ProjectValidator>
        <p>page</p>
      </ProjectValidator>,
    );
    await act(() => resetProject(replace));
    expect(useAppStore.getState().project).toBeNull();
    expect(page.container.textContent).toBe("");
    expect(replace).toHaveBeenCalledWith("/");
    expect(toast.error).not.toHaveBeenCalled();
    await page.unmount();
    await render(
      <ProjectValidator>
        <p>page</p>
      </ProjectValidator>,
    );
    expect(toast.error).toHaveBeenCalledExactlyOnceWith("pack.errors.noPack", { id: "not-editing-pack", closeButton: true });
  });
});

describe("StatusFooter", () => {
  it("shows the ids before their first dash and the version from the host", async () => {
    bridge = installFakeBridge({ appVersion: "1.0.8" });
    const { container } = await render(<StatusFooter />);
    await settle();
    expect(container.textContent).toBe("v1.0.8");
    const open = project();
    await act(async () => useAppStore.setState({ sessionUUID: "0b9f5a52-2d8e-4f4b-9a51-8d1e3f6c7a20", project: open }));
    expect(container.textContent).toBe(`settings.sessionID0b9f5a52settings.projectID${open.uuid.split("-")[0]}v1.0.8`);
  });

  it("shows a bare v outside the host window", async () => {
    const { container } = await render(<StatusFooter />);
    expect(container.textContent).toBe("v");
  });
});
