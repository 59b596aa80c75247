// Add-ons zipped as their folder, as Finder, Windows Explorer and "zip -r" make them: each pack lands in a
// folder of its own under "Content/behavior_packs/" and "Content/resource_packs/".
import JSZip from "jszip";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { FakeBridge } from "@/host/fake-bridge";
import { isMacLeftover } from "@/import";
import { pack, withBackslashes, zipOf, type FileTree } from "@/import/fixtures/layouts";
import { APP_DATA } from "@/tests/store/test-support";
import { importThrough, partNames, startImportStore, stopImportStore, workTreeCall, type Store } from "./import-test-support";
import { FAKE_DOWNLOADS } from "@/host/fake-bridge";

let bridge: FakeBridge;
let store: Store;
beforeEach(async () => {
  ({ bridge, store } = await startImportStore());
});
afterEach(() => stopImportStore(bridge));

const PACKS_INSIDE: FileTree = { ...pack("Mobs/Mobs BP/", "script", "Mobs BP"), ...pack("Mobs/Mobs RP/", "resources", "Mobs RP") };
const KIND_FOLDERS: FileTree = { ...pack("Mobs/behavior_packs/mobs/", "script", "Mobs BP"), ...pack("Mobs/resource_packs/mobs/", "resources", "Mobs RP") };

/** What Finder's Compress adds: folder entries, AppleDouble files beside each file and under "__MACOSX/", ".DS_Store". */
async function finderZip(files: FileTree): Promise<Uint8Array> {
  const leftovers: FileTree = { "Mobs/.DS_Store": "x" };
  for (const name of Object.keys(files)) {
    const cut = name.lastIndexOf("/");
    leftovers[`__MACOSX/${name.slice(0, cut)}/._${name.slice(cut + 1)}`] = "apple double";
    leftovers[`${name.slice(0, cut)}/._${name.slice(cut + 1)}`] = "apple double";
  }
  return zipOf({ ...files, ...leftovers }, undefined, { folders: true });
}

/** Where the host's extraction writes each entry of the archive, relative to "out" (its rewriting rule). */
async function landedFiles(bytes: Uint8Array, args: Record<string, unknown>, command: string, uuid: string): Promise<string[]> {
  const out = `${APP_DATA}/Projects/${uuid}/out/`;
  const target = `${String(args.fileTargetPath)}/`.replace(out, "").replace(/^\/+/, "");
  const prefix = typeof args.pathToReplace === "string" ? args.pathToReplace : "";
  const leftOutFolders = (args.leftOutFolders as string[] | undefined) ?? [];
  const landed: string[] = [];
  for (const entry of Object.values((await JSZip.loadAsync(bytes)).files)) {
    const stored = entry.name.replace(/\\/g, "/");
    if (entry.dir || stored.endsWith("/") || isMacLeftover(stored) || leftOutFolders.some((folder) => stored.startsWith(folder))) continue;
    let name = stored.startsWith(prefix) ? stored.slice(prefix.length) : stored;
    if (command === "decompress_addon_zip_file") {
      const [bp, rp] = [args.bpFolderName, args.rpFolderName] as (string | undefined)[];
      if (bp !== undefined && name.includes(bp)) name = name.replace(bp, `behavior_packs/${bp}`);
      else if (rp !== undefined && name.includes(rp)) name = name.replace(rp, `resource_packs/${rp}`);
    }
    landed.push(target + name);
  }
  return landed.sort();
}

describe("an add-on zipped as its folder", () => {
  const finderPacksInside = () => finderZip(PACKS_INSIDE);
  const explorerPacksInside = async () => withBackslashes(await zipOf(PACKS_INSIDE, undefined, { folders: true }));
  const finderKindFolders = () => finderZip(KIND_FOLDERS);
  const explorerKindFolders = () => zipOf(KIND_FOLDERS, undefined, { folders: true });
  it.each([
    ["by Finder, the packs inside", finderPacksInside, "Mobs BP", "Mobs RP"],
    ["by Explorer, the packs inside", explorerPacksInside, "Mobs BP", "Mobs RP"],
    ["by Finder, the packs in behavior_packs and resource_packs", finderKindFolders, "mobs", "mobs"],
    ["by Explorer, the packs in behavior_packs and resource_packs", explorerKindFolders, "mobs", "mobs"],
  ])("%s: each pack lands in its own folder of its kind", async (_how, make, bpFolder, rpFolder) => {
    const bytes = await make();
    const sourcePath = `${FAKE_DOWNLOADS}/Mobs.zip`;
    bridge.fs.writeFile(sourcePath, bytes);
    const { opened, result } = await importThrough(store, bridge, sourcePath, false);
    expect(opened).toBe(true);
    expect(result?.error).toBeNull();
    const project = store.getState().project!;
    expect(project.packType).toBe("add_on");
    expect(partNames(project)).toEqual({ addonBehaviorPack: "Mobs BP", addonResourcePack: "Mobs RP" });
    expect(project.addonPack?.behaviorPack?.folderName?.replace(/\/$/, "")).toBe(bpFolder);
    expect(project.addonPack?.resourcePack?.folderName?.replace(/\/$/, "")).toBe(rpFolder);
    const call = workTreeCall(bridge)!;
    const landed = await landedFiles(bytes, call.args, call.command, project.uuid);
    const inner = (kind: string, folder: string) =>
      Object.keys(PACKS_INSIDE)
        .filter((name) => name.includes(kind === "behavior_packs" ? " BP/" : " RP/"))
        .map((name) => `Content/${kind}/${folder}/${name.split("/").slice(2).join("/")}`);
    expect(landed).toEqual([...inner("behavior_packs", bpFolder), ...inner("resource_packs", rpFolder)].sort());
  });
});
