// @vitest-environment jsdom
import { act } from "react";
import { toast } from "sonner";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { ModalProvider } from "@/app/_modals";
import { useModals, type ModalsApi } from "@/modals";
import { FAKE_APP_DATA, FAKE_DOWNLOADS, installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { TooltipProvider } from "@/kit";
import { loadStoreCode, useAppStore } from "@/app-store";
import { type ImportKind } from "@/store";
import { freshImportState } from "@/import/slice/import-state";
import { cleanUp, click, press, render, settle } from "@/tests/dom/render";
import { disagreeingEndRecords } from "./fixtures/hostile-archives";
import { LAYOUT_CASES, lang, manifest, zipOf, type FileTree } from "./fixtures/layouts";
import { configureUuidService } from "@/store/uuid-service";

const navigation = vi.hoisted(() => ({ pathname: "/", pushed: [] as string[] }));
vi.mock("next/navigation", () => ({
  usePathname: () => navigation.pathname,
  useRouter: () => ({ push: (route: string) => navigation.pushed.push(route) }),
}));

const SESSION = "0b9f5a52-2d8e-4f4b-9a51-8d1e3f6c7a20";
const WORLD: FileTree = {
  "Content/world_template/manifest.json": manifest("world_template"),
  "Content/world_template/level.dat": "l",
  "Content/world_template/texts/en_US.lang": lang("Dialog World"),
  "Marketing Art/D_MarketingKeyArt.jpg": "k",
};
const TEXTURE: FileTree = { "manifest.json": manifest("resources"), "texts/en_US.lang": lang("Tex") };
const SKINS: FileTree = {
  "Content/skin_pack/manifest.json": manifest("skin_pack"),
  "Content/skin_pack/skins.json": '{"skins":[{"localization_name":"A","texture":"a.png","type":"free"}]}',
};

let bridge: FakeBridge;
let modals: ModalsApi;

function Opener() {
  // eslint-disable-next-line react-hooks/globals -- the probe hands the hook's value to the test
  modals = useModals();
  return null;
}

const run = async (action: () => unknown) => {
  await act(async () => void (await action()));
  await settle(6);
};
const text = () => document.body.textContent ?? "";
const button = (name: string) => [...document.querySelectorAll("button")].find((b) => b.textContent?.trim() === name || b.getAttribute("aria-label") === name)!;
const rows = () => [...document.querySelectorAll("li[data-item]")].map((row) => row.getAttribute("data-item"));
const switchOf = (item: string) => document.querySelector(`li[data-item="${item}"] button[role="switch"]`) as HTMLButtonElement;
const toastTitles = (from: number) =>
  toast
    .getHistory()
    .slice(from)
    .map((t) => ("title" in t ? t.title : undefined));

async function source(name: string, files: FileTree): Promise<string> {
  const path = `${FAKE_DOWNLOADS}/${name}`;
  bridge.fs.writeFile(path, await zipOf(files));
  bridge.dialogAnswers.open = path;
  return path;
}

/** Settles until the check holds; the dialog's code is loaded on first use. */
async function until(check: () => boolean, what: string) {
  for (let waited = 0; !check(); waited += 20) {
    if (waited > 20000) throw new Error(`never: ${what}`);
    await act(async () => new Promise((resolve) => setTimeout(resolve, 20)));
  }
}

/** Presses a source button and waits until the analysis is shown (or the run it starts has ended). */
async function choose(name: "Open File" | "Open Folder") {
  await run(() => click(button(name)));
  await until(() => useAppStore.getState().importProgress === null && !useAppStore.getState().importState.importing, "the source is read");
}

async function importNow() {
  await run(() => click(button("Import")));
  await until(() => !useAppStore.getState().importState.importing, "the import has ended");
}

async function openDialog(kind: ImportKind = "NORMAL") {
  await render(
    <TooltipProvider>
      <ModalProvider>
        <Opener />
      </ModalProvider>
    </TooltipProvider>,
  );
  await run(() => modals.openImportModal(kind));
  await until(() => text().includes("Importing Info:"), "the dialog is shown");
}

beforeAll(async () => {
  // The dialog is shown with the store's import code loaded, as its slot loads it.
  await loadStoreCode();
  await act(() => useAppStore.getState().changeLanguage("en", false));
});
beforeEach(async () => {
  vi.stubGlobal("requestAnimationFrame", (callback: () => void) => setTimeout(callback, 0));
  vi.stubGlobal("cancelAnimationFrame", (id: ReturnType<typeof setTimeout>) => clearTimeout(id));
  configureUuidService("");
  bridge = installFakeBridge({ sessionUuid: SESSION });
  bridge.fs.writeFile(`${FAKE_APP_DATA}/Sessions/${SESSION}/session.json`, JSON.stringify({ uuid: SESSION }));
  navigation.pathname = "/";
  navigation.pushed = [];
  useAppStore.setState({ project: null, importState: freshImportState(), importProgress: null, loadedSession: false, sessionUUID: "", autoImportFile: false });
  await useAppStore.getState().loadSession();
});
afterEach(async () => {
  await cleanUp();
  bridge.uninstall();
  toast.dismiss();
  vi.unstubAllGlobals();
});
afterAll(() => vi.restoreAllMocks());

describe("the import dialog", () => {
  it.each<[ImportKind, string]>([
    ["NORMAL", "Import a .zip, .mcworld, .mcaddon file or a project folder"],
    ["WORLD", "Import a .mcworld, .zip file or a folder containing a standard Minecraft world"],
    ["TEXTURE", "Import a .zip file or a folder containing a texture/resource pack."],
    ["ADDON", "Import a .mcaddon, .zip file or a folder containing a behavior pack"],
    ["SKIN", "Import a .zip file or a folder containing a skin pack."],
    ["DYNAMIC_WORLD", "Import a .mctemplate, .zip file or a folder containing a dynamic world template."],
  ])("of kind %s shows its info text and, before a source, only the source section", async (kind, info) => {
    await openDialog(kind);
    expect(text()).toContain("Importing Info:");
    expect(text()).toContain(info);
    expect(text()).toContain("Select Source");
    expect(text()).not.toContain("Analysis Results");
    expect(button("Import").disabled).toBe(true);
    expect(button("Reset the import").disabled).toBe(true);
  });

  const BESIDE_WORLD = LAYOUT_CASES.find((layout) => layout.source === "WorldTexture.zip")!;
  it.each([
    ["a world", "World.zip", WORLD, ["worldPack", "arts"]],
    ["a world with its packs and a texture pack beside it", BESIDE_WORLD.source, BESIDE_WORLD.files, ["worldPack", "behaviorPack", "resourcePack", "texturePack", "arts"]],
  ])("shows the chosen source (%s) and the found items of its kind, with only the arts switch to change", async (_what, name, files, found) => {
    const path = await source(name, files);
    await openDialog("NORMAL");
    await choose("Open File");
    expect(text()).toContain(`Selected: ${path}`);
    expect(rows()).toEqual(found);
    expect(switchOf("worldPack").disabled).toBe(true);
    expect(switchOf("arts").disabled).toBe(false);
    await run(() => click(switchOf("arts")));
    expect(useAppStore.getState().importState.importFlags.arts).toBe(false);
    expect(button("Import").disabled).toBe(false);
  });

  it.each<[ImportKind, FileTree, string]>([
    ["SKIN", SKINS, "No specific items applicable for this import type."],
    ["WORLD", TEXTURE, "No compatible content found in the selected file/folder."],
  ])("of kind %s lists nothing found yet imports with the analysis' flags", async (kind, files, message) => {
    await source("Source.zip", files);
    await openDialog(kind);
    await choose("Open File");
    expect(text()).toContain(message);
    expect(button("Import").disabled).toBe(false);
    await importNow();
    expect(useAppStore.getState().project).not.toBeNull();
    expect(modals.isImportModalOpen).toBe(false);
  });

  it.each([
    ["/", ["/project/art"]],
    // The window first loads the home page by its file name.
    ["/index.html", ["/project/art"]],
    ["/project/world/", []],
  ])("after a successful import started on %s closes, resets and goes to %j", async (pathname, pushed) => {
    navigation.pathname = pathname;
    await source("World.zip", WORLD);
    await openDialog();
    await choose("Open File");
    await importNow();
    expect(modals.isImportModalOpen).toBe(false);
    expect(useAppStore.getState().importState.packFilePath).toBeNull();
    expect(useAppStore.getState().project?.packType).toBe("world");
    expect(navigation.pushed).toEqual(pushed);
  });

  it("after a failed import shows its error, stays open with the statuses, and can be closed", async () => {
    bridge.handle("decompress_zip_file", () => false);
    await source("World.zip", WORLD);
    await openDialog();
    await choose("Open File");
    const before = toast.getHistory().length;
    await importNow();
    expect(toastTitles(before)).toContain("Error while unzipping File");
    // The failed run leaves no project folder without content, and no project open.
    expect(useAppStore.getState().project).toBeNull();
    expect(bridge.fs.exists(`${FAKE_APP_DATA}/Projects`) ? bridge.fs.list(`${FAKE_APP_DATA}/Projects`) : []).toEqual([]);
    expect(modals.isImportModalOpen).toBe(true);
    expect(document.querySelector('li[data-item="worldPack"] [data-status="imported"]')).not.toBeNull();
    expect(button("Import").disabled).toBe(false);
    await run(() => press(document.activeElement ?? document.body, "Escape"));
    expect(modals.isImportModalOpen).toBe(false);
    expect(useAppStore.getState().importState.packAnalysis).toBeNull();
  });

  it("with a project open warns once, keeps the source for the reopened dialog, and imports on the next press", async () => {
    await source("Tex.mcpack", TEXTURE);
    await openDialog();
    await choose("Open File");
    await importNow();
    const open = useAppStore.getState().project!;
    await run(() => modals.openImportModal("NORMAL"));
    await source("World.zip", WORLD);
    await choose("Open File");
    const before = toast.getHistory().length;
    await choose("Open Folder");
    expect(modals.isImportModalOpen).toBe(false);
    expect(toastTitles(before)).toContain("A project was found. Do you want to import a new one?");
    expect(useAppStore.getState().project).toMatchObject({ uuid: open.uuid, packType: "texture" });
    await run(() => modals.openImportModal("NORMAL"));
    expect(text()).toContain(`Selected: ${FAKE_DOWNLOADS}/World.zip`);
    await choose("Open File");
    expect(modals.isImportModalOpen).toBe(false);
    expect(useAppStore.getState().project?.packType).toBe("world_texture");
  });

  it("with the automatic import on imports as soon as a source is chosen", async () => {
    useAppStore.setState({ autoImportFile: true });
    await source("World.zip", WORLD);
    await openDialog();
    await choose("Open File");
    expect(useAppStore.getState().project?.packType).toBe("world");
    expect(modals.isImportModalOpen).toBe(false);
  });

  it("resets on the undo button: the project goes, the import starts again and the toasts are dismissed", async () => {
    await source("World.zip", WORLD);
    await openDialog();
    await choose("Open File");
    const dismiss = vi.spyOn(toast, "dismiss");
    await run(() => click(button("Reset the import")));
    expect(useAppStore.getState().importState.packFilePath).toBeNull();
    expect(useAppStore.getState().project).toBeNull();
    expect(dismiss).toHaveBeenCalledWith();
    await until(() => !text().includes("Analysis Results"), "the analysis fades out");
    expect(modals.isImportModalOpen).toBe(true);
  });

  it("shows the step while the source is read, with the buttons held", async () => {
    await source("World.zip", WORLD);
    let release = () => {};
    const read = bridge["builtins" as never]["plugin:fs|stat"] as (args: Record<string, unknown>) => unknown;
    let held = false;
    // The first look at the chosen file is held; the reading after it goes on.
    bridge.handle("plugin:fs|stat", (args) => (held ? read(args) : ((held = true), new Promise((resolve) => (release = () => resolve(read(args)))))));
    await openDialog();
    await run(() => void click(button("Open File")));
    expect(text()).toContain("Reading the selected source…");
    expect(button("Open Folder").disabled).toBe(true);
    await run(() => release());
    expect(text()).not.toContain("Reading the selected source…");
    expect(text()).toContain("Analysis Results");
  });

  it("shows the error of a file that is no archive and stays usable", async () => {
    bridge.fs.writeFile(`${FAKE_DOWNLOADS}/pack.rar`, new Uint8Array([0x52, 0x61, 0x72, 0x21, 0x1a, 0x07, 0, 1]));
    bridge.dialogAnswers.open = `${FAKE_DOWNLOADS}/pack.rar`;
    await openDialog();
    const before = toast.getHistory().length;
    await choose("Open File");
    expect(toastTitles(before)[0]).toMatch(/^The selected file is not an archive that can be imported/);
    expect(button("Open File").disabled).toBe(false);
    await source("World.zip", WORLD);
    await choose("Open File");
    expect(rows()).toEqual(["worldPack", "arts"]);
  });

  it("says why an archive built to hurt is refused, and stays usable", async () => {
    bridge.fs.writeFile(`${FAKE_DOWNLOADS}/Two.mcpack`, disagreeingEndRecords());
    bridge.dialogAnswers.open = `${FAKE_DOWNLOADS}/Two.mcpack`;
    await openDialog();
    await choose("Open File");
    // The source's error toast, whose text the last refusal set.
    const shown = toast.getHistory().find((t) => t.id === "import-source-error");
    expect(shown && "title" in shown ? shown.title : null).toBe("The archive cannot be imported: its two end records list different entries.");
    expect(button("Open File").disabled).toBe(false);
    await source("World.zip", WORLD);
    await choose("Open File");
    expect(rows()).toEqual(["worldPack", "arts"]);
  });

  it("after a refusal opens the picker again on Open File, and leaves no project", async () => {
    await source("Notes.zip", { "readme.txt": "nothing the import knows" });
    await openDialog();
    const refusal = vi.spyOn(toast, "error");
    await choose("Open File");
    expect(refusal).toHaveBeenCalledWith("The imported File is not a valid Pack", { id: "import-source-error" });
    await source("World.zip", WORLD);
    await choose("Open File");
    expect(bridge.callsTo("plugin:dialog|open")).toHaveLength(2);
    expect(text()).toContain(`Selected: ${FAKE_DOWNLOADS}/World.zip`);
    expect(modals.isImportModalOpen).toBe(true);
    expect(useAppStore.getState().project).toBeNull();
    expect(rows()).toEqual(["worldPack", "arts"]);
  });
});
