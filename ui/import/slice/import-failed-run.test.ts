import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBridge } from "@/host/fake-bridge";
import { pack, world } from "@/import/fixtures/layouts";
import { projectJsonPath } from "@/tests/store/test-support";
import { importThrough, placeSource, startImportStore, stopImportStore, type Store } from "./import-test-support";

let bridge: FakeBridge;
let store: Store;
beforeEach(async () => {
  ({ bridge, store } = await startImportStore());
});
afterEach(() => stopImportStore(bridge));

const WORLD = world("Content/world_template/", "Open World");

/** The project as the store and "project.json" hold it, without what changes on every save. */
const recordOf = (project: unknown) => JSON.parse(JSON.stringify(project, (key, value) => (["dateUpdated", "file", "url_blob_path"].includes(key) ? undefined : value)));

describe("a failed import into an open project", () => {
  it.each([
    ["the source vanishes before it is extracted", (sourcePath: string) => bridge.fs.remove(sourcePath)],
    ["the extraction fails", () => bridge.fail("decompress_zip_file", "the disk is full")],
  ])("leaves the project as it was, in the store and on disk, when %s", async (_case, breakIt) => {
    await importThrough(store, bridge, await placeSource(bridge, "World.zip", "archive", WORLD), false);
    store.getState().resetImport();
    const before = recordOf(store.getState().project);
    expect(before.worldPack.world.texts[0].packName).toBe("Open World");

    const sourcePath = await placeSource(bridge, "Script BP.mcpack", "archive", pack("", "script", "Script BP"));
    bridge.dialogAnswers.open = sourcePath;
    expect(await store.getState().openFileOrFolder("WORLD", false)).toBe(true);
    breakIt(sourcePath);
    const result = await store.getState().importPack("WORLD");
    expect(result.error).not.toBeNull();

    const project = store.getState().project!;
    expect(recordOf(project)).toEqual(before);
    expect(project.worldPack?.behaviorPack).toBeUndefined();
    expect(recordOf(JSON.parse(bridge.fs.readText(projectJsonPath(project.uuid))))).toEqual(before);
  });
});

describe("a plain world imported on the world step of a dynamic-world project", () => {
  it.each(["dynamic_world", "dynamic_world_skin", "dynamic_world_texture"] as const)("is the %s project's dynamic world, not a world beside it", async (packType) => {
    await store.getState().createProject(packType);
    const { result } = await importThrough(store, bridge, await placeSource(bridge, "Plain.zip", "archive", WORLD), false, "WORLD");
    expect(result?.error).toBeNull();
    const project = store.getState().project!;
    expect(project.packType).toBe(packType);
    expect(project.worldPack ?? null).toBeNull();
    expect(project.dynamicWorldPack?.world?.texts[0].packName).toBe("Open World");
    expect(project.dynamicWorldPack?.world?.manifest.header.uuid).toBe(JSON.parse(WORLD["Content/world_template/manifest.json"] as string).header.uuid);
  });
});
