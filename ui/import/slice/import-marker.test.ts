import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBridge } from "@/host/fake-bridge";
import { lang, manifest, type FileTree } from "@/import/fixtures/layouts";
import { IMPORT_MARKER } from "./import-marker";
import { importThrough, placeSource, startImportStore, stopImportStore, type Store } from "./import-test-support";
import { APP_DATA, SESSION_UUID } from "@/tests/store/test-support";

let bridge: FakeBridge;
let store: Store;

beforeEach(async () => {
  ({ bridge, store } = await startImportStore());
});
afterEach(() => stopImportStore(bridge));

const WORLD: FileTree = {
  "Content/world_template/manifest.json": manifest("world_template"),
  "Content/world_template/level.dat": "l",
  "Content/world_template/texts/en_US.lang": lang("Marked World"),
};

const markers = () => bridge.fs.paths().filter((path) => path.startsWith(`${APP_DATA}/Projects/`) && path.endsWith(`/${IMPORT_MARKER}`));

/** The extraction as the host does it, noting the marks that lie in the project folders meanwhile. */
function extractionSeeingMarks(extracted: boolean): Array<{ path: string; text: string }> {
  const seen: Array<{ path: string; text: string }> = [];
  bridge.handle("decompress_zip_file", (args) => {
    seen.push(...markers().map((path) => ({ path, text: bridge.fs.readText(path) })));
    if (!extracted) return false;
    for (const [name, content] of Object.entries(WORLD)) bridge.fs.writeFile(`${args.fileTargetPath}/${name}`, content);
    return true;
  });
  return seen;
}

describe("the mark of an import in the project folder", () => {
  it.each([
    ["an import that ends well", true],
    ["an import whose extraction fails", false],
  ])("lies in a new project's folder, with the session's uuid, while %s runs, and is gone at its end", async (_name, extracted) => {
    const seen = extractionSeeingMarks(extracted);
    await importThrough(store, bridge, await placeSource(bridge, "Marked.zip", "archive", WORLD), false);
    expect(seen).toEqual([{ path: expect.stringMatching(new RegExp(`^${APP_DATA}/Projects/[^/]+/${IMPORT_MARKER}$`)), text: SESSION_UUID }]);
    const basePath = seen[0].path.slice(0, -(IMPORT_MARKER.length + 1));
    const uuid = basePath.slice(basePath.lastIndexOf("/") + 1);
    // A failed import takes its new project away again, folder and all.
    expect(store.getState().project?.paths.basePath ?? null).toBe(extracted ? basePath : null);
    // Made through the file plugin before anything else in the folder.
    const firstWrite = bridge.calls.find((call) => call.command.startsWith("plugin:fs|write") && JSON.stringify(call).includes(uuid));
    expect(JSON.stringify(firstWrite)).toContain(IMPORT_MARKER);
    expect(markers()).toEqual([]);
  });

  it("is never made by an import into the open project, whose folder is no leftover", async () => {
    await importThrough(store, bridge, await placeSource(bridge, "First.mcpack", "archive", { "manifest.json": manifest("resources"), "texts/en_US.lang": lang("Tex") }), false);
    expect(markers()).toEqual([]);
    store.getState().resetImport();
    const seen = extractionSeeingMarks(true);
    await importThrough(store, bridge, await placeSource(bridge, "Second.zip", "archive", WORLD), false);
    expect(seen).toEqual([]);
    expect(markers()).toEqual([]);
  });
});
