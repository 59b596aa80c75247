import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FAKE_APP_DATA, FAKE_DOWNLOADS, type FakeBridge } from "@/host/fake-bridge";
import { lang, manifest, zipOf, zipWithRawNames, type FileTree } from "@/import/fixtures/layouts";
import { deflated, HOSTILE_ARCHIVES, rawZip, stored } from "@/import/fixtures/hostile-archives";
import { translate } from "@/i18n/translate";
import { ImportStatus } from "./import-state";
import { WORLD_TEXTURE_INCOMPATIBLE } from "@/store/migrate";
import { importThrough, placeSource, startImportStore, stopImportStore, workTreeCall, type Store } from "./import-test-support";
import { projectJsonPath } from "@/tests/store/test-support";
import { extractedFiles } from "@/packaging/writer-test-support";
import type { KeptArchive } from "@/store/model/types";

let bridge: FakeBridge;
let store: Store;

beforeEach(async () => {
  ({ bridge, store } = await startImportStore());
});
afterEach(() => stopImportStore(bridge));

const shown = (id: string) => toast.getToasts().filter((t) => t.id === id && !("dismiss" in t && t.dismiss));
const shownText = (id: string) => shown(id).map((t) => ("title" in t ? t.title : undefined));

const TEXTURE: FileTree = { "manifest.json": manifest("resources"), "pack_icon.png": "i", "texts/en_US.lang": lang("Tex") };
const WORLD: FileTree = {
  "Content/world_template/manifest.json": manifest("world_template"),
  "Content/world_template/level.dat": "l",
  "Content/world_template/texts/en_US.lang": lang("World"),
};

function expectUsable() {
  const { importState, importProgress } = store.getState();
  expect(importState.importing).toBe(false);
  expect(importProgress).toBeNull();
}

describe("sources the import cannot take", () => {
  it.each<[string, (bridge: FakeBridge) => Promise<string>, string]>([
    [
      "a RAR file",
      async (b) => {
        b.fs.writeFile(`${FAKE_DOWNLOADS}/pack.rar`, new Uint8Array([0x52, 0x61, 0x72, 0x21, 0x1a, 0x07, 0x00, 1, 2, 3]));
        return `${FAKE_DOWNLOADS}/pack.rar`;
      },
      "pack.errors.import.notAnArchive",
    ],
    [
      "a broken archive",
      async (b) => {
        const whole = await zipOf(TEXTURE);
        b.fs.writeFile(`${FAKE_DOWNLOADS}/broken.zip`, whole.slice(0, Math.floor(whole.length / 2)));
        return `${FAKE_DOWNLOADS}/broken.zip`;
      },
      "pack.errors.import.notAnArchive",
    ],
    [
      "a file that cannot be read",
      async (b) => {
        b.fail("plugin:fs|read_file", "Permission denied (os error 13)");
        return `${FAKE_DOWNLOADS}/locked.zip`;
      },
      "pack.errors.import.sourceUnreadable",
    ],
    ["an archive with nothing importable", (b) => placeSource(b, "notes.zip", "archive", { "notes.txt": "hello" }), "pack.errors.import.notValidPack"],
  ])("%s shows its error and leaves the dialog usable", async (_name, place, message) => {
    const sourcePath = await place(bridge);
    bridge.dialogAnswers.open = sourcePath;
    expect(await store.getState().openFileOrFolder("NORMAL", false)).toBe(false);
    expect(shownText("import-source-error")).toEqual([message]);
    expectUsable();
    // The next source is read as if nothing had happened.
    bridge.allow("plugin:fs|read_file");
    bridge.fail("plugin:fs|read_file", "", 0);
    const good = await placeSource(bridge, "Good.mcpack", "archive", TEXTURE);
    const { opened, result } = await importThrough(store, bridge, good, false);
    expect(opened).toBe(true);
    expect(result?.error).toBeNull();
  });

  it("is never opened without the host window", async () => {
    bridge.uninstall();
    expect(await store.getState().openFileOrFolder("NORMAL", false)).toBe(false);
  });
});

describe("archives built to hurt", () => {
  const padded = new TextEncoder().encode(manifest("resources").padEnd(2 ** 20, " "));
  const LYING_TEXT = rawZip([{ ...deflated("manifest.json", padded), size: 64 }, stored("texts/en_US.lang", lang("Liar"))]);
  const CASES: Array<[string, () => Uint8Array, string]> = [
    ...HOSTILE_ARCHIVES.map((hostile) => [hostile.name, hostile.make, hostile.reason] as [string, () => Uint8Array, string]),
    ["a manifest that inflates past its declared size", () => LYING_TEXT, "entry_over_declared_size"],
  ];

  it.each(CASES)("%s: refused at the analysis, saying why, the open project untouched", async (_name, make, reason) => {
    await importThrough(store, bridge, await placeSource(bridge, "Tex.mcpack", "archive", TEXTURE), false);
    const before = store.getState();
    const [project, analysis, archive] = [before.project, before.importState.packAnalysis, before.importedZipFile];
    const reads = bridge.calls.length;
    bridge.fs.writeFile(`${FAKE_DOWNLOADS}/Hostile.mcworld`, make());
    bridge.dialogAnswers.open = `${FAKE_DOWNLOADS}/Hostile.mcworld`;
    expect(await store.getState().openFileOrFolder("NORMAL", false)).toBe(false);
    expect(shownText("import-source-error")).toEqual(["pack.errors.import.archiveRefused"]);
    expect(store.getState().outputLogs.some((log) => log.message.includes(`The archive was refused: ${reason}`))).toBe(true);
    expectUsable();
    const after = store.getState();
    expect([after.project, after.importState.packAnalysis, after.importedZipFile]).toEqual([project, analysis, archive]);
    // Only the end records, the list of entries and small texts were read; nothing reached the work tree.
    const ranges = bridge.calls.slice(reads).filter((call) => call.command === "read_file_range");
    expect(ranges.reduce((sum, call) => sum + (call.args as { length: number }).length, 0)).toBeLessThan(2 ** 20);
    expect(bridge.calls.slice(reads).some((call) => ["decompress_zip_file", "plugin:fs|read_file", "keep_archive_copy"].includes(call.command))).toBe(false);
  });

  it("names the reason in each language", async () => {
    for (const language of ["en", "es", "fr"] as const) {
      const messages = (await import(`@/i18n/dictionaries/${language}.json`)).default;
      const text = translate(messages, "pack.errors.import.archiveRefused", { reason: translate(messages, "pack.errors.import.refusal.overlapping_entries") });
      expect(text, language).not.toContain("pack.errors");
      expect(text, language).not.toContain("{{");
    }
  });
});

describe("runs that fail", () => {
  it("without an analysis give its message at once", async () => {
    const result = await store.getState().importPack("NORMAL");
    expect(result.error?.message).toBe("pack.errors.import.missingPackAnalysis");
    expectUsable();
  });

  it("with a part that cannot be read mark it, keep the statuses and leave the dialog usable", async () => {
    const sourcePath = await placeSource(bridge, "Skins.zip", "archive", {
      "Content/skin_pack/manifest.json": manifest("skin_pack"),
      "Content/skin_pack/skins.json": '{"skins": []}',
    });
    const { result } = await importThrough(store, bridge, sourcePath, false);
    expect(result?.error?.message).toBe("pack.errors.import.skinFailed");
    const { importState } = store.getState();
    expect(importState.importStatus.skinPack).toBe(ImportStatus.ERROR_WHILE_IMPORTING);
    expect(importState.fileLoaded).toBe(true);
    expectUsable();
    expect(workTreeCall(bridge)).toBeNull();
    expect(store.getState().project).toBeNull();
  });

  it("with a merge the open project cannot take give the error and keep the open project", async () => {
    await importThrough(store, bridge, await placeSource(bridge, "Tex.mcpack", "archive", TEXTURE), false);
    const open = store.getState().project!;
    store.getState().resetImport();
    store.setState({ migrateProjects: () => Promise.reject(new Error(WORLD_TEXTURE_INCOMPATIBLE)) });
    const calls = bridge.calls.length;
    const { result } = await importThrough(store, bridge, await placeSource(bridge, "World.zip", "archive", WORLD), false);
    expect(result?.error?.message).toBe("pack.errors.import.finishFailed");
    expectUsable();
    const kept = store.getState().project!;
    expect([kept.uuid, kept.packType, kept.texturePack, kept.worldPack]).toEqual([open.uuid, open.packType, open.texturePack, null]);
    expect(store.getState().outputLogs.some((log) => log.message.includes(WORLD_TEXTURE_INCOMPATIBLE))).toBe(true);
    expect(bridge.calls.slice(calls).some((c) => c.command === "decompress_zip_file")).toBe(false);
  });

  it("with a project folder that cannot be made give the error and leave nothing half made", async () => {
    bridge.fail("plugin:fs|mkdir", "No space left on device (os error 28)");
    const { result } = await importThrough(store, bridge, await placeSource(bridge, "World.zip", "archive", WORLD), false);
    expect(result?.error?.message).toBe("pack.errors.import.finishFailed");
    expectUsable();
    expect(store.getState().project).toBeNull();
    expect(workTreeCall(bridge)).toBeNull();
  });

  it.each<[string, unknown]>([
    ["false", false],
    ["no boolean", null],
  ])("with an extraction that answers %s report the failure, never the success, and leave no project without content", async (_name, answer) => {
    bridge.handle("decompress_zip_file", () => answer);
    const before = toast.getHistory().length;
    const { result } = await importThrough(store, bridge, await placeSource(bridge, "World.zip", "archive", WORLD), false);
    expect(result?.error?.message).toBe("bw.unzippingFileError");
    expect(
      toast
        .getHistory()
        .slice(before)
        .some((t) => "title" in t && t.title === "bw.unzippedFile"),
    ).toBe(false);
    expect(shown("unzipping-file")).toEqual([]);
    expectUsable();
    expect(store.getState().project).toBeNull();
    const projects = `${FAKE_APP_DATA}/Projects`;
    expect(bridge.fs.exists(projects) ? bridge.fs.list(projects) : []).toEqual([]);
  });

  it("with a project open keep it when an import into it fails", async () => {
    await importThrough(store, bridge, await placeSource(bridge, "World.zip", "archive", WORLD), false);
    const open = store.getState().project!;
    bridge.handle("decompress_zip_file", () => false);
    const { result } = await importThrough(store, bridge, await placeSource(bridge, "Tex.mcpack", "archive", TEXTURE), false, "TEXTURE");
    expect(result?.error?.message).toBe("bw.unzippingFileError");
    expect(store.getState().project?.uuid).toBe(open.uuid);
    expect(bridge.fs.exists(projectJsonPath(open.uuid))).toBe(true);
  });

  it("with a copy that fails report it and take the loading toast away", async () => {
    bridge.handle("copy_folder_command", () => false);
    const { result } = await importThrough(store, bridge, await placeSource(bridge, "World", "folder", WORLD), true);
    expect(result?.error?.message).toBe("pack.errors.import.cloningFailed");
    expect(shown("clonning-folder")).toEqual([]);
    expectUsable();
  });
});

describe("hostile content", () => {
  const HOSTILE_NAMES = ["../escape1.txt", "a/../../escape2.txt", "/etc/escape3.txt", "\\escape4.txt", "C:/escape5.txt", "texts\\..\\..\\escape6.txt"];

  it("passes over archive entries that lead outside, with a warning, and never packs them", async () => {
    bridge.fs.writeFile(`${FAKE_DOWNLOADS}/Hostile.mcpack`, await zipWithRawNames(TEXTURE, HOSTILE_NAMES));
    const { result } = await importThrough(store, bridge, `${FAKE_DOWNLOADS}/Hostile.mcpack`, false);
    expect(result?.error).toBeNull();
    // The archive's names are read with "/" between their segments, as the host's extraction reads them.
    expect(store.getState().importedZipFile?.names).toEqual(expect.arrayContaining(HOSTILE_NAMES.map((name) => name.replace(/\\/g, "/"))));
    const warnings = store.getState().outputLogs.filter((log) => log.type === "WARN" && log.message.includes("leads outside"));
    expect(warnings).toHaveLength(HOSTILE_NAMES.length);
    expect(shown("import-unsafe-entries")).toHaveLength(1);
    const kept = store.getState().project!.texturePack!.file as KeptArchive;
    const files = await extractedFiles(bridge.fs.readBytes(kept.archivePath), { ...kept, pathToReplace: kept.entriesBelow });
    expect(Object.keys(files).sort()).toEqual(["manifest.json", "pack_icon.png", "texts/en_US.lang"]);
  });

  it("passes over a symbolic link in an imported folder and never reads through it", async () => {
    const folder = await placeSource(bridge, "Linked", "folder", TEXTURE);
    const listFolder = bridge["builtins" as never]["plugin:fs|read_dir"] as (args: Record<string, unknown>) => unknown[];
    bridge.handle("plugin:fs|read_dir", (args) => {
      const listed = listFolder(args) as Array<Record<string, unknown>>;
      return args.path === folder ? [...listed, { name: "secrets", isDirectory: false, isFile: false, isSymlink: true }] : listed;
    });
    const { result } = await importThrough(store, bridge, folder, true);
    expect(result?.error).toBeNull();
    const reads = bridge.calls.filter((c) => c.command.startsWith("plugin:fs|read") && String((c.args as { path?: string }).path).includes("secrets"));
    expect(reads).toEqual([]);
    expect(store.getState().outputLogs.some((log) => log.type === "WARN" && log.message.includes("secrets"))).toBe(true);
  });

  it.each<[string, Record<string, unknown>]>([
    ["a pack folder name that climbs out", { behaviorPack: { folderName: "../../../../escape/" } }],
    ["a prefix that climbs out", { pathToReplace: "../../" }],
  ])("refuses %s before the host is called", async (_name, change) => {
    const sourcePath = await placeSource(bridge, "FlatBP.mcpack", "archive", { "manifest.json": manifest("data"), "texts/en_US.lang": lang("BP") });
    bridge.dialogAnswers.open = sourcePath;
    await store.getState().openFileOrFolder("NORMAL", false);
    const { packAnalysis, initialAnalyzeResult } = store.getState().importState;
    const hostile = { ...packAnalysis!, ...change, behaviorPack: { ...packAnalysis!.behaviorPack, ...(change.behaviorPack as object) } };
    const result = await store.getState().importPack("NORMAL", hostile, initialAnalyzeResult);
    expect(result.error?.message).toBe("bw.unzippingFileError");
    expect(workTreeCall(bridge)).toBeNull();
  });
});
