// A save that fails on a full disk is told with its reason in the user's language; the edit stays and the next
// save writes it; File › Save leaves no rejection behind; quitting with the edit unsaved says so.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import en from "@/i18n/dictionaries/en.json";
import es from "@/i18n/dictionaries/es.json";
import fr from "@/i18n/dictionaries/fr.json";
import { installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { useAppStore } from "@/app-store";
import { memoryStorage, projectJsonPath, resetSteps } from "@/tests/store/test-support";
import type { Project } from "@/store/model/types";
import { closeWithPrompt, saveAsAsked } from "./project-actions";

const SESSION_UUID = "0b9f5a52-2d8e-4f4b-9a51-8d1e3f6c7a20";
const DISK_FULL = "No space left on device (os error 28): project.json";

let bridge: FakeBridge;

beforeEach(() => {
  vi.stubGlobal("localStorage", memoryStorage());
  vi.stubGlobal("requestAnimationFrame", (callback: () => void) => setTimeout(callback, 0));
  bridge = installFakeBridge({ sessionUuid: SESSION_UUID, os: { type: "linux" } });
  useAppStore.setState({ project: null, saveFailure: null, packaging: false, loadedSession: true, sessionUUID: SESSION_UUID });
  useAppStore.getState().changeMessages(en);
  resetSteps();
  vi.spyOn(toast, "error");
});
afterEach(() => {
  bridge.uninstall();
  toast.dismiss();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

/** The project with its world's first text named `name`. */
function named(project: Project, name: string): Project {
  const world = project.worldPack!.world!;
  return { ...project, worldPack: { ...project.worldPack, world: { ...world, texts: [{ ...world.texts[0], packName: name }, ...world.texts.slice(1)] } } };
}
const nameOf = (project: Project | null | undefined) => project?.worldPack?.world?.texts[0]?.packName;
const nameOnDisk = (uuid: string) => nameOf(JSON.parse(bridge.fs.readText(projectJsonPath(uuid))) as Project);

async function openWorld(): Promise<Project> {
  const project = (await useAppStore.getState().createProject("world"))!;
  useAppStore.setState({ project: named(project, "saved") });
  await useAppStore.getState().saveAllData();
  return project;
}

/** Every write of a project or session file fails as on a full disk until `fixed()` is called. */
function fillTheDisk(): { fixed: () => void } {
  let full = true;
  bridge.handle("plugin:fs|write_file", (_args, call) => {
    if (full) throw DISK_FULL;
    bridge.fs.writeFile(decodeURIComponent(call.headers.path), call.args as Uint8Array);
    return null;
  });
  return { fixed: () => (full = false) };
}

describe("a save on a full disk", () => {
  it.each([
    ["en", en, "The project could not be saved: there is no space left on the disk."],
    ["es", es, "No se pudo guardar el proyecto: no queda espacio en el disco."],
    ["fr", fr, "Le projet n'a pas pu être enregistré : il ne reste plus d’espace sur le disque."],
  ])("is told in %s with its reason, keeps the edit and writes it at the next save", async (_language, messages, told) => {
    useAppStore.getState().changeMessages(messages);
    const open = await openWorld();
    const disk = fillTheDisk();
    useAppStore.setState({ project: named(useAppStore.getState().project!, "edited") });
    await saveAsAsked();
    expect(toast.error).toHaveBeenCalledWith(expect.stringContaining(told), expect.objectContaining({ id: "save-failed" }));
    expect(nameOf(useAppStore.getState().project)).toBe("edited");
    expect(nameOnDisk(open.uuid)).toBe("saved");
    expect(useAppStore.getState().saveFailure).toBe(DISK_FULL);
    disk.fixed();
    await saveAsAsked();
    expect(nameOnDisk(open.uuid)).toBe("edited");
    expect(useAppStore.getState().saveFailure).toBeNull();
  });

  it("shows the host's own text when no translation names the reason", async () => {
    await openWorld();
    bridge.fail("plugin:fs|write_file", "Input/output error (os error 5): project.json");
    await saveAsAsked();
    expect(toast.error).toHaveBeenCalledWith(expect.stringContaining("could not be saved: Input/output error (os error 5)"), expect.anything());
  });

  it("leaves no unhandled rejection from File › Save", async () => {
    await openWorld();
    fillTheDisk();
    await expect(saveAsAsked()).resolves.toBeUndefined();
    expect(useAppStore.getState().outputLogs.some((log) => log.type === "ERROR" && log.message.includes("No space left on device"))).toBe(true);
  });
});

describe("quitting after a failed save", () => {
  it("says the edit is unsaved and why, and closes without it when the user agrees", async () => {
    await openWorld();
    fillTheDisk();
    useAppStore.getState().changeMessages(es);
    await saveAsAsked();
    // The prompt speaks the language of the moment, also when it changed after the failure.
    useAppStore.getState().changeMessages(en);
    bridge.dialogAnswers.confirm = true;
    await closeWithPrompt();
    const [prompt] = bridge.callsTo("plugin:dialog|confirm");
    expect(prompt.args).toMatchObject({
      message: "Your latest changes could not be saved: there is no space left on the disk. Close the app and lose them?",
      okButtonLabel: "Close Without Saving",
    });
    expect(bridge.window.closed).toBe(true);
  });

  it("stays open when the user cancels, and asks as usual once a save has written the edit", async () => {
    await openWorld();
    const disk = fillTheDisk();
    await saveAsAsked();
    bridge.dialogAnswers.confirm = false;
    await closeWithPrompt();
    expect(bridge.window.closed).toBe(false);
    disk.fixed();
    await saveAsAsked();
    await closeWithPrompt();
    const prompts = bridge.callsTo("plugin:dialog|confirm").map((call) => (call.args as { message: string }).message);
    expect(prompts.at(-1)).toBe(en.settings.closeProjectPrompt);
  });
});
