// @vitest-environment jsdom
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { toast } from "sonner";
import { useAppStore } from "@/app-store";
import { useModals, type ModalsApi } from "@/modals";
import { cleanUp, click, press, render, settle } from "@/tests/dom/render";
import { INITIAL_MODAL_STATE, updateModal } from "./modal-state";
import { ModalProvider } from "./modal-provider";

let modals: ModalsApi;
function Probe() {
  // eslint-disable-next-line react-hooks/globals -- the probe hands the hook's value to the test
  modals = useModals();
  return null;
}

async function renderLayer() {
  await render(
    <ModalProvider>
      <Probe />
    </ModalProvider>,
  );
}

const run = async (action: () => void) => {
  await act(async () => action());
  await settle();
};
const dialogs = () => [...document.querySelectorAll('[role="dialog"]')];
const buttonNamed = (text: string) => [...document.querySelectorAll("button")].find((button) => button.textContent === text)!;

beforeAll(async () => {
  await act(() => useAppStore.getState().changeLanguage("en", false));
  // The dialogs load when first opened; here they are loaded as after their first use.
  await Promise.all([import("./confirm-modal"), import("./delete-project-modal"), import("./image-modal")]);
}, 60_000);
beforeEach(() => useAppStore.setState({ project: null, packaging: false }));
afterEach(async () => {
  await cleanUp();
  vi.restoreAllMocks();
});

describe("modal state", () => {
  it("merges into one record and keeps the rest, so a closing keeps the last opening's fields", () => {
    const opened = updateModal(INITIAL_MODAL_STATE, "image", { isOpen: true, imageSrc: "a.png", optionalImageList: ["a.png"] });
    const closed = updateModal(opened, "image", { isOpen: false });
    expect(closed.image).toEqual({ isOpen: false, imageSrc: "a.png", optionalImageList: ["a.png"] });
    expect(closed.settings).toBe(INITIAL_MODAL_STATE.settings);
    expect(opened).not.toBe(INITIAL_MODAL_STATE);
  });

  it("is only reachable inside the provider", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(render(<Probe />)).rejects.toThrow("useModals must be used within a ModalProvider");
  });
});

describe("ModalProvider", () => {
  it("opens the confirm dialog with translated keys and runs each callback on its own button", async () => {
    await renderLayer();
    const onConfirm = vi.fn();
    const onCancel = vi.fn();
    await run(() =>
      modals.openConfirmModal({
        title: "updates.foundANewUpdate",
        description: "updates.updateAvailableMessage",
        confirmText: "updates.downloadNewVersion",
        closeText: "bw.cancel",
        onConfirm,
        onCancel,
      }),
    );
    expect(document.body.textContent).toContain("Found a new update!");
    click(buttonNamed("Download"));
    await settle();
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(onCancel).not.toHaveBeenCalled();
    expect(modals.isConfirmModalOpen).toBe(false);
    await run(() => modals.openConfirmModal({ title: "", onConfirm, onCancel }));
    expect(document.body.textContent).toContain("Are you sure?");
    click(buttonNamed("Cancel"));
    await settle();
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it("stacks dialogs; Escape closes the topmost only and calls neither callback", async () => {
    await renderLayer();
    const onCancel = vi.fn();
    await run(() => modals.openDeleteProjectModal(() => {}));
    await run(() => modals.openConfirmModal({ description: "x", onCancel }));
    expect(dialogs()).toHaveLength(2);
    press(document.activeElement ?? document.body, "Escape");
    await settle();
    expect(modals.isConfirmModalOpen).toBe(false);
    expect(modals.isDeleteProjectModalOpen).toBe(true);
    expect(onCancel).not.toHaveBeenCalled();
    press(document.activeElement ?? document.body, "Escape");
    await settle();
    expect(modals.isDeleteProjectModalOpen).toBe(false);
  });

  it("pages the image viewer under a second dialog; Escape then closes both", async () => {
    await renderLayer();
    await run(() => modals.openImageModal("b.png", ["a.png", "b.png", "c.png"]));
    const image = () => document.querySelector('img[alt="Zoomed"]')!.getAttribute("src");
    expect(image()).toBe("b.png");
    press(document.body, "ArrowRight");
    press(document.body, "ArrowRight");
    expect(image()).toBe("c.png");
    await run(() => modals.openConfirmModal({ description: "above" }));
    press(document.activeElement ?? document.body, "ArrowLeft");
    expect(image()).toBe("b.png");
    press(document.activeElement ?? document.body, "Escape");
    await settle();
    expect(modals.isConfirmModalOpen).toBe(false);
    expect(modals.isImageModalOpen).toBe(false);
  });

  it("shows an image outside its list on marker 1, and no markers without a list", async () => {
    await renderLayer();
    await run(() => modals.openImageModal("x.png", ["a.png", "b.png"]));
    const current = () => [...document.querySelectorAll("button")].find((b) => b.className.includes("bg-raspberry "))?.textContent;
    expect(document.querySelector('img[alt="Zoomed"]')!.getAttribute("src")).toBe("x.png");
    expect(current()).toBe("1");
    press(document.body, "ArrowRight");
    expect(document.querySelector('img[alt="Zoomed"]')!.getAttribute("src")).toBe("b.png");
    await run(() => modals.closeImageModal());
    await run(() => modals.openImageModal("x.png"));
    expect(document.querySelectorAll("button").length).toBe(0);
  });

  it("closing the import dialog dismisses the toasts with a text id only", async () => {
    await renderLayer();
    const dismiss = vi.spyOn(toast, "dismiss");
    vi.spyOn(toast, "getToasts").mockReturnValue([{ id: "project-found" }, { id: 7 }] as never);
    await run(() => modals.openImportModal("WORLD"));
    expect(modals).toMatchObject({ isImportModalOpen: true, importType: "WORLD" });
    await run(() => modals.closeImportModal());
    expect(dismiss.mock.calls).toEqual([["project-found"]]);
    expect(modals.importType).toBe("WORLD");
  });

  it("holds Continue of the delete-project prompt while its Save packages", async () => {
    let finish = () => {};
    const packageProject = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const { project } = await import("@/tests/store/fixtures");
    useAppStore.setState({ project: project(), packageProject });
    const continueFunction = vi.fn();
    await renderLayer();
    await run(() => modals.openDeleteProjectModal(continueFunction));
    click(buttonNamed("Save"));
    await settle();
    expect(packageProject).toHaveBeenCalledWith(true);
    expect(buttonNamed("Continue").disabled).toBe(true);
    await act(async () => finish());
    await settle();
    expect(modals.isDeleteProjectModalOpen).toBe(true);
    expect(buttonNamed("Continue").disabled).toBe(false);
    click(buttonNamed("Continue"));
    await settle();
    expect(continueFunction).toHaveBeenCalledTimes(1);
    expect(modals.isDeleteProjectModalOpen).toBe(false);
    useAppStore.setState({ packageProject: undefined });
  });

  it("clears a pointer lock left on the body while no layer is open", async () => {
    await renderLayer();
    document.body.style.pointerEvents = "none";
    await settle();
    expect(document.body.style.pointerEvents).toBe("");
  });
});
