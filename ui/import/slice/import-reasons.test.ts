import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBridge } from "@/host/fake-bridge";
import en from "@/i18n/dictionaries/en.json";
import fr from "@/i18n/dictionaries/fr.json";
import { lang, manifest, type FileTree } from "@/import/fixtures/layouts";
import { toast } from "sonner";
import { FAKE_APP_DATA, FAKE_DOWNLOADS } from "@/host/fake-bridge";
import { rawZip, stored } from "@/import/fixtures/hostile-archives";
import { importThrough, placeSource, startImportStore, stopImportStore, type Store } from "./import-test-support";

let bridge: FakeBridge;
let store: Store;

beforeEach(async () => {
  ({ bridge, store } = await startImportStore());
  store.getState().changeMessages(en);
});
afterEach(() => stopImportStore(bridge));

const TEXTURE: FileTree = { "manifest.json": manifest("resources"), "pack_icon.png": "i", "texts/en_US.lang": lang("Tex") };

const failedExtraction = (failure: unknown) => (args: Record<string, unknown>) => (args.reportLeftOut === true ? { extracted: false, leftOut: [], failure } : failure);

describe("an import the host refuses", () => {
  it.each<[string, unknown, string]>([
    [
      "a damaged entry",
      { reason: "damaged_entry", values: { entry: "textures/stone.png" } },
      "Error while unzipping File: the archive is damaged: “textures/stone.png” does not read back as it was stored.",
    ],
    [
      "an entry that lies about its size",
      { reason: "over_declared_size", values: { entry: "big.bin" } },
      "Error while unzipping File: the archive is damaged: “big.bin” holds more than it declares.",
    ],
    [
      "a full disk before it starts",
      { reason: "would_not_fit", values: { needed: "81.6 MiB", free: "47.9 MiB" } },
      "Error while unzipping File: it needs about 81.6 MiB and the disk has 47.9 MiB free.",
    ],
    ["a full disk while it writes", { reason: "no_space", values: { entry: "a.png" } }, "Error while unzipping File: there is no space left on the disk."],
    [
      "an encrypted entry",
      { reason: "encrypted", values: { entry: "manifest.json" } },
      "Error while unzipping File: the archive is password-protected (“manifest.json” is encrypted).",
    ],
    ["a refusal of the page reader's kind", { reason: "overlapping_entries", values: {} }, "Error while unzipping File: two of its entries share the same bytes."],
    ["a reason no dictionary names", { reason: "something_new", values: {} }, "Error while unzipping File"],
  ])("tells why for %s and keeps no project", async (_name, failure, message) => {
    bridge.handle("decompress_zip_file", failedExtraction(failure));
    const { result } = await importThrough(store, bridge, await placeSource(bridge, "Tex.mcpack", "archive", TEXTURE), false);
    expect(result?.error?.message).toBe(message);
    expect(result?.notice).toBeNull();
    expect(store.getState().project).toBeNull();
    expect(bridge.fs.exists(`${FAKE_APP_DATA}/Projects`) ? bridge.fs.list(`${FAKE_APP_DATA}/Projects`) : []).toEqual([]);
  });

  it("tells why a folder copy failed, in the language chosen", async () => {
    store.getState().changeMessages(fr);
    bridge.handle("copy_folder_command", () => ({ reason: "not_allowed", values: {} }));
    const { result } = await importThrough(store, bridge, await placeSource(bridge, "Tex", "folder", TEXTURE), true);
    expect(result?.error?.message).toBe(`${fr.pack.errors.import.cloningFailed.replace(/\.$/, "")} : l’écriture n’y est pas autorisée.`);
  });
});

describe("entries the host left out for other reasons", () => {
  it("are counted and named with the reason of each", async () => {
    const leftOut = [
      { name: `${"n".repeat(300)}.png`, reason: "name_too_long" },
      { name: "a\\x00b.txt", reason: "nul" },
      { name: "huge.xz", reason: "memory_limit" },
    ];
    bridge.handle("decompress_zip_file", (args) => (args.reportLeftOut === true ? { extracted: true, leftOut } : true));
    const { result } = await importThrough(store, bridge, await placeSource(bridge, "Tex.mcpack", "archive", TEXTURE), false);
    expect(result?.error).toBeNull();
    expect(result?.notice).toMatch(/^Imported, but 3 entries were not: /);
    expect(result?.notice).toContain("(a part of its name is longer than 255 bytes)");
    expect(result?.notice).toContain("“huge.xz” (unpacking it needs more memory than allowed)");
  });
});

describe("a password-protected archive", () => {
  it("is told as such at the analysis, not as an archive holding no pack", async () => {
    const sealed = { ...stored("texts/en_US.lang", "pack.name=Secret"), flags: 1 };
    bridge.fs.writeFile(`${FAKE_DOWNLOADS}/Secret.mcpack`, rawZip([stored("manifest.json", manifest("resources")), sealed]));
    bridge.dialogAnswers.open = `${FAKE_DOWNLOADS}/Secret.mcpack`;
    expect(await store.getState().openFileOrFolder("NORMAL", false)).toBe(false);
    const shown = toast
      .getToasts()
      .filter((t) => t.id === "import-source-error" && "title" in t)
      .map((t) => ("title" in t ? t.title : null));
    expect(shown).toEqual(["The archive cannot be imported: it is password-protected."]);
  });
});
