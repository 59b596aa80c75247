import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toast } from "sonner";
import { withHostReason } from "@/i18n";
import { FAKE_DOWNLOADS, type FakeBridge } from "@/host/fake-bridge";
import type { createAppStore } from "@/app-store/app-store";
import { art, named, project } from "@/tests/store/fixtures";
import type { PackType } from "@/store/model/types";
import { APP_DATA, projectJsonPath, storeWithSession } from "@/tests/store/test-support";

let bridge: FakeBridge;
let store: ReturnType<typeof createAppStore>;

beforeEach(async () => {
  ({ bridge, store } = await storeWithSession());
  await store.getState().changeLanguage("en", false);
});
afterEach(() => {
  bridge.uninstall();
  vi.restoreAllMocks();
});

const UUID = "3f2c6d2e-8a41-4c55-9d0e-7b1a2c3d4e5f";
const OUT = `${APP_DATA}/Projects/${UUID}/out`;

describe("getOutputFolder", () => {
  it("offers the run name in Downloads with a zip filter, and marks the run as packaging on a choice", async () => {
    store.setState({ project: project() });
    bridge.dialogAnswers.save = "/Users/tester/Desktop/moon.zip";
    expect(await store.getState().getOutputFolder("unfinishedWorldPack")).toBe("/Users/tester/Desktop/moon.zip");
    expect(bridge.callsTo("plugin:dialog|save")[0].args).toEqual({
      options: { defaultPath: `${FAKE_DOWNLOADS}/unfinishedWorldPack.zip`, filters: [{ name: "Zip File", extensions: ["zip"] }] },
    });
    expect(store.getState().packaging).toBe(true);
  });

  it("answers nothing on cancel, with the no-output-folder toast and no flag", async () => {
    const shown = vi.spyOn(toast, "error");
    store.setState({ project: project() });
    expect(await store.getState().getOutputFolder("x")).toBeUndefined();
    expect(shown).toHaveBeenCalledWith("You have to select an output folder");
    expect(store.getState().packaging).toBe(false);
    expect(store.getState().packagingError).toBe(false);
    expect(store.getState().outputLogs.at(-1)?.message).toContain("No Output Folder Selected");
  });
});

describe("finishPackaging", () => {
  it.each<[PackType, object]>([
    ["dynamic_world_skin", { excludedFolders: ["db"] }],
    ["world", {}],
  ])("zips the work tree of a %s project, saves and brings the window forward", async (packType, exclusion) => {
    store.setState({ project: project({ packType }) });
    expect(await store.getState().finishPackaging("/Users/tester/Downloads/a.zip")).toEqual({ success: true });
    expect(bridge.callsTo("package_pack")[0].args).toEqual({ path: `${OUT}/`, finalFilePath: "/Users/tester/Downloads/a.zip", ...exclusion });
    expect(store.getState().outputZipFile).toBe("/Users/tester/Downloads/a.zip");
    expect(bridge.fs.exists(projectJsonPath(UUID))).toBe(true);
    expect(bridge.commands()).toContain("bring_to_front");
  });

  it.each<[string, unknown, unknown]>([
    ["without a reason", false, { reason: "unknown", values: {} }],
    ["for a full disk", { reason: "no_space", values: {} }, { reason: "no_space", values: {} }],
    ["for a damaged entry", { reason: "damaged_entry", values: { entry: "db/CURRENT", other: 3 } }, { reason: "damaged_entry", values: { entry: "db/CURRENT" } }],
  ])("marks the error and forgets the archive when the host could not write it, %s", async (_name, answer, failure) => {
    store.setState({ project: project(), outputZipFile: "/old.zip" });
    bridge.handle("package_pack", () => answer);
    expect(await store.getState().finishPackaging("/a.zip")).toEqual({ success: false, message: "pack.errors.packaging.archiveNotWritten", failure });
    expect(store.getState()).toMatchObject({ packagingError: true, outputZipFile: undefined });
    expect(bridge.commands()).not.toContain("bring_to_front");
  });

  it("tells the names the host refused as unportable, in the run's language", async () => {
    store.setState({ project: project() });
    const names = "Content/Stone.png / Content/stone.png, Content/CON";
    bridge.handle("package_pack", () => ({ reason: "names_not_portable", values: { names } }));
    const { failure } = await store.getState().finishPackaging("/a.zip");
    expect(failure).toEqual({ reason: "names_not_portable", values: { names } });
    const told = () => withHostReason(store.getState().t, store.getState().t("pack.errors.packaging.archiveNotWritten"), failure ?? null);
    expect(told()).toBe(
      `The package file could not be written: some of its names would replace one another, or cannot be used, when the package is unpacked on Windows or macOS: ${names}. Rename them in the project folder (Open Project Folder) and package again.`,
    );
    await store.getState().changeLanguage("es", false);
    expect(told()).toMatch(
      /^No se pudo escribir el archivo del paquete: algunos de sus nombres .*: Content\/Stone\.png \/ Content\/stone\.png, Content\/CON\. .*vuelve a empaquetar\.$/,
    );
  });
});

describe("clearOutFolders", () => {
  it("removes the exported art and skin images and forgets the exported copies", async () => {
    const record = project({ ...named("m") });
    record.arts.keyArt = { ...art(`${OUT}/Marketing Art/m_MarketingKeyArt.jpg`), virtual_path: "asset://key" };
    record.arts.customKeyArt = true;
    record.skinPack!.skinList = [{ name: "a", file_name: "a.png", file_path: `${OUT}/Content/skin_pack/custom_a.png`, url_blob_path: "", price: "paid", model: "default" }];
    for (const file of ["Marketing Art/m_MarketingKeyArt.jpg", "Store Art/x.jpg", "Content/skin_pack/custom_a.png", "Content/skin_pack/skins.json"]) {
      bridge.fs.writeFile(`${OUT}/${file}`, "x");
    }
    store.setState({ project: record });
    expect(await store.getState().clearOutFolders()).toBe(true);
    expect(bridge.fs.list(OUT)).toEqual(["Content"]);
    expect(bridge.fs.list(`${OUT}/Content/skin_pack`)).toEqual(["skins.json"]);
    expect(store.getState().project!.arts.keyArt!.virtual_path).toBe("");
    expect(store.getState().project!.arts.customKeyArt).toBeUndefined();
  });
});

it("fixProjectMetadata writes the settings' authors into the open project", () => {
  store.setState({ project: project({ ...named("m") }), projectMetadataAuthors: ["Ana"], projectMetadataAuthorsSelectedType: "OVERRIDE" });
  store.getState().fixProjectMetadata();
  expect(store.getState().project!.texturePack!.manifest.metadata).toEqual({ authors: ["Ana"], url: undefined });
});
