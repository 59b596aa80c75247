import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { dismissNamedToasts } from "@/app/_modals/dismiss-named-toasts";
import type { FakeBridge } from "@/host/fake-bridge";
import en from "@/i18n/dictionaries/en.json";
import { translate } from "@/i18n/translate";
import { lang, manifest, type FileTree } from "@/import/fixtures/layouts";
import { leftOutNotice, shownName } from "./import-left-out";
import { importThrough, partNames, placeSource, startImportStore, stopImportStore, workTreeCall, type Store } from "./import-test-support";

let bridge: FakeBridge;
let store: Store;

beforeEach(async () => {
  ({ bridge, store } = await startImportStore());
  store.getState().changeMessages(en);
});
afterEach(() => stopImportStore(bridge));

const shownTexts = () => toast.getToasts().flatMap((t) => (!("dismiss" in t && t.dismiss) && "title" in t ? [t.title] : []));

function pack(folder: string, moduleType: "data" | "resources", name: string): FileTree {
  return { [`${folder}/manifest.json`]: manifest(moduleType), [`${folder}/texts/en_US.lang`]: lang(name) };
}

const ADDON: FileTree = {
  ...pack("Alpha BP", "data", "Alpha behavior"),
  ...pack("Beta BP", "data", "Beta behavior"),
  ...pack("Alpha RP", "resources", "Alpha resources"),
  ...pack("Beta RP", "resources", "Beta resources"),
};

describe("an add-on with several behavior or resource packs", () => {
  it.each([
    ["archive", "Addon.mcaddon", "decompress_addon_zip_file"],
    ["folder", "Addon", "copy_folder_command"],
  ] as const)("imports the first of each kind from a %s and has the host leave the others out", async (kind, name, command) => {
    const { result } = await importThrough(store, bridge, await placeSource(bridge, name, kind, ADDON), kind === "folder");
    expect(result?.error).toBeNull();
    expect(partNames(store.getState().project)).toEqual({ addonBehaviorPack: "Alpha behavior", addonResourcePack: "Alpha resources" });
    const call = workTreeCall(bridge);
    expect(call?.command).toBe(command);
    expect(call?.args.leftOutFolders).toEqual(["Beta BP/", "Beta RP/"]);
    expect(store.getState().project?.packAnalysis?.leftOutPacks).toEqual([
      { kind: "behaviorPack", folder: "Beta BP" },
      { kind: "resourcePack", folder: "Beta RP" },
    ]);
  });

  it("names the left-out packs as the archive does when the content sits in a top folder", async () => {
    const wrapped = {
      ...pack("Top/Content/behavior_packs/Alpha", "data", "Alpha behavior"),
      ...pack("Top/Content/behavior_packs/Beta", "data", "Beta behavior"),
      ...pack("Top/Content/resource_packs/Alpha", "resources", "Alpha resources"),
    };
    const { result } = await importThrough(store, bridge, await placeSource(bridge, "Wrapped.zip", "archive", wrapped), false);
    expect(result?.error).toBeNull();
    expect(workTreeCall(bridge)?.args.leftOutFolders).toEqual(["Top/Content/behavior_packs/Beta/"]);
    expect(partNames(store.getState().project)).toEqual({ addonBehaviorPack: "Alpha behavior", addonResourcePack: "Alpha resources" });
  });
});

describe("entries the import leaves out", () => {
  const TEXTURE: FileTree = { "manifest.json": manifest("resources"), "texts/en_US.lang": lang("Tex") };
  const LEFT_OUT = [
    { name: "textures/line\nbreak.png", reason: "control_characters" },
    { name: "../escape.txt", reason: "leads_outside" },
    { name: `${"deep/".repeat(900)}x.png`, reason: "path_too_long" },
    { name: "a\\x00b.png", reason: "nul" },
    { name: "link", reason: "link" },
  ];

  it.each([
    [1, "Imported, but one entry was not: “textures/line\\x0Abreak.png” (its name holds control characters)."],
    [
      5,
      "Imported, but 5 entries were not: “textures/line\\x0Abreak.png” (its name holds control characters), " +
        "“../escape.txt” (its name leads outside the content), “deep/deep/deep/deep/deep/deep…deep/deep/deep/deep/deep/x.png” (its path is too long) and 2 more.",
    ],
  ])("are told when the host passed over %d: how many and the first few, in place of the success", async (count, notice) => {
    bridge.handle("decompress_zip_file", (args) => (args.reportLeftOut === true ? { extracted: true, leftOut: LEFT_OUT.slice(0, count) } : true));
    const { result } = await importThrough(store, bridge, await placeSource(bridge, "Tex.mcpack", "archive", TEXTURE), false);
    expect(result?.error).toBeNull();
    expect(result?.notice).toBe(notice);
    expect(shownTexts()).toContain(notice);
    // The dialog closing after the run dismisses the toasts with text ids; the notice stays.
    dismissNamedToasts();
    expect(shownTexts()).toContain(notice);
    expect(toast.getToasts().some((t) => "title" in t && t.title === "Unzipped file")).toBe(false);
  });

  it("are told for a folder: the names the analysis refused, which the copy does not take", async () => {
    const folder = await placeSource(bridge, "Tex", "folder", { ...TEXTURE, "textures/gnp.\u202eexe": "x" });
    const { result } = await importThrough(store, bridge, folder, true);
    expect(result?.error).toBeNull();
    expect(result?.notice).toBe("Imported, but one entry was not: “textures/gnp.\\u{202E}exe” (its name holds control characters).");
  });

  it("tell nothing when nothing was left out", async () => {
    const { result } = await importThrough(store, bridge, await placeSource(bridge, "Tex.mcpack", "archive", TEXTURE), false);
    expect(result?.notice).toBeNull();
    expect(shownTexts().filter((text) => String(text).startsWith("Imported, but"))).toEqual([]);
  });

  it.each([
    ["esc\u001b[31m.png", "esc\\x1B[31m.png"],
    ["bell\u0007", "bell\\x07"],
    ["del\u007f", "del\\x7F"],
    ["\u2066isolate", "\\u{2066}isolate"],
    ["café", "café"],
  ])("show %j as %j", (name, shown) => {
    expect(shownName(name)).toBe(shown);
  });

  it("keeps a name holding a placeholder as it is", () => {
    const t = (key: string, params?: Record<string, string>) => translate(en, key, params);
    expect(leftOutNotice(t, [{ name: "{{reason}}.png", reason: "link" }])).toBe("Imported, but one entry was not: “{{reason}}.png” (it is a link).");
  });
});
