import { toast } from "sonner";
import { afterEach, describe, expect, it } from "vitest";
import type { FakeBridge } from "@/host/fake-bridge";
import { pack, zipOf, type FileTree } from "@/import/fixtures/layouts";
import { APP_DATA, SESSION_UUID } from "@/tests/store/test-support";
import { importThrough, partNames, placeSource, startImportStore, stopImportStore } from "./import-test-support";

let bridge: FakeBridge;
afterEach(() => stopImportStore(bridge));

const addon = async (): Promise<FileTree> => ({
  "Nested BP.mcpack": await zipOf(pack("", "script", "Nested BP")),
  "Nested RP.mcpack": await zipOf(pack("", "resources", "Nested RP")),
});
const errorToasts = () =>
  toast
    .getHistory()
    .filter((entry) => "type" in entry && entry.type === "error")
    .map((entry) => String("title" in entry ? entry.title : ""));

describe("an import started as the window opens", () => {
  it("waits for the host to name the session, then unpacks the nested packs into its folder", async () => {
    // The host's session task has not run yet when the page loads.
    let store;
    ({ bridge, store } = await startImportStore({ sessionUuid: "" }));
    expect(store.getState().sessionUUID).toBe("");
    const sourcePath = await placeSource(bridge, "Early.mcaddon", "archive", await addon());
    setTimeout(() => (bridge.sessionUuid = SESSION_UUID), 300);
    const { opened, result } = await importThrough(store, bridge, sourcePath, false);
    expect(errorToasts()).toEqual([]);
    expect(opened).toBe(true);
    expect(result?.error).toBeNull();
    expect(partNames(store.getState().project)).toEqual({ addonBehaviorPack: "Nested BP", addonResourcePack: "Nested RP" });
    const [unpacking] = bridge.callsTo("unpack_nested_archives").map((call) => call.args as { targetPath: string });
    expect(unpacking.targetPath.startsWith(`${APP_DATA}/Sessions/${SESSION_UUID}/unpacked-archives/`)).toBe(true);
  });

  it.each([
    ["en", "The import stopped while reading the selected source. The chosen file is not at fault"],
    ["es", "La importación se detuvo al leer el origen seleccionado."],
    ["fr", "L'importation s'est arrêtée en lisant la source sélectionnée."],
  ])("tells a failure of the host as the step it stopped in, never as the file's fault (%s)", async (language, text) => {
    let store;
    ({ bridge, store } = await startImportStore());
    await store.getState().changeLanguage(language, false);
    const sourcePath = await placeSource(bridge, "Early.mcaddon", "archive", await addon());
    bridge.fail("unpack_nested_archives", "the host's worker stopped");
    const { opened } = await importThrough(store, bridge, sourcePath, false);
    expect(opened).toBe(false);
    expect(errorToasts().at(-1)).toContain(text);
    expect(store.getState().project).toBeNull();
  });
});
