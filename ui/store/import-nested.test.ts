// Content as creators share it: packs zipped again inside an add-on, and archives whose names use "\".
import { readFileSync } from "node:fs";
import path from "node:path";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FAKE_DOWNLOADS, type FakeBridge } from "@/host/fake-bridge";
import { pack, withBackslashes, zipOf, type FileTree } from "@/import/fixtures/layouts";
import {
  HAVE_SHARED_FIXTURES,
  importThrough,
  partNames,
  placeSource,
  SHARED_FIXTURES,
  SHARED_FIXTURES_ABSENT,
  startImportStore,
  stopImportStore,
  workTreeCall,
  type Store,
} from "./import-test-support";
import type { KeptArchive, Project } from "./model/types";
import { APP_DATA, SESSION_UUID } from "@/tests/store/test-support";

let bridge: FakeBridge;
let store: Store;

beforeEach(async () => {
  ({ bridge, store } = await startImportStore());
});
afterEach(() => stopImportStore(bridge));

const UNPACKED = `${APP_DATA}/Sessions/${SESSION_UUID}/unpacked-archives/`;
const errorToasts = () => toast.getHistory().filter((t) => t.id === "import-source-error").map((t) => ("title" in t ? t.title : ""));
const keptArchives = (project: Project) => [project.addonPack?.behaviorPack?.file, project.addonPack?.resourcePack?.file] as KeptArchive[];

describe("an add-on holding its packs zipped again", () => {
  const addon = async (): Promise<FileTree> => ({
    "Nested BP.mcpack": await zipOf(pack("", "data", "Nested BP")),
    "Nested RP.mcpack": await zipOf(pack("", "resources", "Nested RP")),
  });

  it("reads each nested pack as the folder named after it, from the archive the host writes for the import", async () => {
    const sourcePath = await placeSource(bridge, "Nested.mcaddon", "archive", await addon());
    const { opened, result } = await importThrough(store, bridge, sourcePath, false);
    expect(opened).toBe(true);
    expect(result?.error).toBeNull();
    const project = store.getState().project!;
    expect(project.packType).toBe("add_on");
    expect(partNames(project)).toEqual({ addonBehaviorPack: "Nested BP", addonResourcePack: "Nested RP" });
    expect(project.packAnalysis?.fileOrFolderPath).toBe(sourcePath);
    // The host unpacked the nested packs next to the session; the extraction and the kept copy read that archive.
    const [unpacking] = bridge.callsTo("unpack_nested_archives").map((c) => c.args as { filePath: string; targetPath: string });
    const unpacked = unpacking.targetPath;
    expect(unpacking.filePath).toBe(sourcePath);
    expect(unpacked.startsWith(UNPACKED)).toBe(true);
    const call = workTreeCall(bridge)!;
    expect(call).toMatchObject({ command: "decompress_addon_zip_file", args: { filePath: unpacked, bpFolderName: "Nested BP", rpFolderName: "Nested RP" } });
    expect(bridge.callsTo("keep_archive_copy").map((c) => (c.args as { filePath: string }).filePath)).toEqual([unpacked]);
    for (const kept of keptArchives(project)) expect(bridge.fs.readBytes(kept.archivePath)).toEqual(bridge.fs.readBytes(unpacked));
    expect(keptArchives(project).map((kept) => kept.entriesBelow)).toEqual(["Nested BP/", "Nested RP/"]);
    // Once the import is over, the unpacked archive goes; the project's copy stays.
    store.getState().resetImport();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(bridge.fs.exists(unpacked)).toBe(false);
    expect(bridge.fs.exists(keptArchives(project)[0].archivePath)).toBe(true);
  });

  it("names a nested entry that is no readable archive, in every language, and leaves the store as it was", async () => {
    const sourcePath = await placeSource(bridge, "Broken.mcaddon", "archive", { ...(await addon()), "Broken RP.mcpack": "only text" });
    const expected = { en: "The archive holds “Broken RP.mcpack”, which is not a ZIP archive that can be read.", es: "«Broken RP.mcpack»", fr: "« Broken RP.mcpack »" };
    for (const [language, text] of Object.entries(expected)) {
      await store.getState().changeLanguage(language, false);
      const { opened } = await importThrough(store, bridge, sourcePath, false);
      expect(opened).toBe(false);
      expect(errorToasts().at(-1)).toContain(text);
      expect(store.getState().project).toBeNull();
      expect(store.getState().importedZipFile).toBeNull();
    }
    expect(bridge.fs.list(UNPACKED.slice(0, -1))).toEqual([]);
  });
});

/** What an import gives that its source's name and place do not change. */
function importedShape(project: Project) {
  const { uuid: _uuid, dateCreated: _created, dateUpdated: _updated, paths: _paths, ...rest } = project;
  const text = JSON.stringify(rest, (key, value) => (["fileOrFolderPath", "archivePath", "uuid"].includes(key) ? undefined : value));
  return JSON.parse(text.replaceAll(project.uuid, "<project>"));
}

describe("an archive whose names use \"\\\" between segments imports as its \"/\" twin", () => {
  const generated = async () => zipOf({ ...pack("Addon/MyBP/", "data", "Twin BP"), ...pack("Addon/MyRP/", "resources", "Twin RP") });
  const cases: [string, () => Promise<Uint8Array> | Uint8Array, boolean][] = [
    ["a generated add-on in a top folder", generated, false],
    [`the sample add-on${HAVE_SHARED_FIXTURES ? "" : ` (${SHARED_FIXTURES_ABSENT})`}`, () => new Uint8Array(readFileSync(path.join(SHARED_FIXTURES, "samples/mclive2022.mcaddon"))), !HAVE_SHARED_FIXTURES],
  ];

  it.each(cases)("%s", async (_name, make, absent) => {
    if (absent) return;
    const slashes = await make();
    const results = [];
    for (const [folder, bytes] of [["slash", slashes], ["backslash", await withBackslashes(slashes)]] as const) {
      const sourcePath = `${FAKE_DOWNLOADS}/${folder}/Twin.mcaddon`;
      bridge.fs.writeFile(sourcePath, bytes);
      const { result } = await importThrough(store, bridge, sourcePath, false);
      expect(result?.error).toBeNull();
      const project = store.getState().project!;
      const { filePath: _filePath, fileTargetPath, ...call } = workTreeCall(bridge)!.args;
      results.push({ project: importedShape(project), call, target: String(fileTargetPath).replace(project.uuid, "") });
      store.getState().resetImport();
      await store.getState().createProject(null);
    }
    expect(results[0].project.packType).toBe("add_on");
    expect(Object.keys(results[0].project.addonPack)).toEqual(["behaviorPack", "resourcePack"]);
    expect(results[1]).toEqual(results[0]);
  });
});
