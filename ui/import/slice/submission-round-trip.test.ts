// A submission as our own pack writers lay it out, zipped or kept as a folder, imported again: every
// part comes back as a part of its own, with its texts, manifest and files.
import { afterEach, describe, expect, it } from "vitest";
import type { FakeBridge } from "@/host/fake-bridge";
import { entryOrders, zipOf, type FileTree } from "@/import/fixtures/layouts";
import { writerSteps } from "@/packaging/run-plan";
import { packageTexturePack } from "@/packaging/texture-writer";
import { packageDynamicWorldPack, packageWorldPack } from "@/packaging/world-writer";
import { extractedFiles, extractLikeTheHost, jpegBytes, KEPT_ARCHIVES, keptArchive as keptIn, memoryFile, OUT, testRun } from "@/packaging/writer-test-support";
import { art, noArts, project, text } from "@/tests/store/fixtures";
import { importThrough, placeSource, startImportStore, stopImportStore } from "./import-test-support";
import { newAddonPack, newDynamicWorldPack, newTexturePack, newWorldPack } from "@/store/model/templates";
import type { KeptArchive, PackAnalysis, PackPart, Project } from "@/store/model/types";

let bridge: FakeBridge | undefined;
afterEach(() => {
  if (bridge) stopImportStore(bridge);
  bridge = undefined;
});

type WorldTextureType = "world_texture" | "dynamic_world_texture";

/** Archives an earlier import kept in the project folder, placed on each run's fake host. */
const keptBytes = new Map<string, Uint8Array>();
const keptArchive = async (files: FileTree) => {
  const path = `${KEPT_ARCHIVES}/${keptBytes.size}.zip`;
  keptBytes.set(path, await zipOf(files));
  return keptIn(path);
};
const icon = (name: string) => ({ ...art(""), file: memoryFile(name, name.endsWith(".jpeg") ? jpegBytes(`bytes of ${name}`) : `bytes of ${name}`) });

async function packPart(part: PackPart, name: string, folderName: string, version: number[], files?: FileTree): Promise<PackPart> {
  part.texts = [text("en_US.lang", name, `About ${name}`), text("fr_FR.lang", `${name} FR`, `Sur ${name}`)];
  part.manifest.header.version = version;
  part.manifest.header.min_engine_version = [1, 20, 0];
  part.folderName = folderName;
  part.file = files ? await keptArchive(files) : null;
  return part;
}

/** A project of the type as the editors leave it, its content brought in by an earlier import. */
async function editedProject(packType: WorldTextureType): Promise<Project> {
  const dynamic = packType === "dynamic_world_texture";
  const pack = dynamic ? newDynamicWorldPack() : newWorldPack();
  pack.world!.texts = [text("en_US.lang", "Moon Base", "A base on the moon"), text("fr_FR.lang", "Base lunaire", "Une base sur la lune")];
  pack.world!.manifest.header.base_game_version = [1, 21, 50];
  pack.world!.file = await keptArchive({ "level.dat": "level", "db/CURRENT": "MANIFEST-1", "db/000001.ldb": "chunks" });
  const addon = newAddonPack();
  pack.behaviorPack = await packPart(addon.behaviorPack!, "Moon BP", "moon_bp", [1, 1, 0], { "scripts/main.js": "// moon" });
  pack.resourcePack = await packPart(addon.resourcePack!, "Moon RP", "moon_rp", [1, 2, 0], { "textures/rover.png": "rover", "sounds.json": "{}" });
  const texturePack = await packPart(newTexturePack(), "Crisp", "", [2, 0, 0]);
  const arts = { ...noArts(), worldIcon: icon("world_icon.jpeg"), resourcePackIcon: icon("rp.png"), behaviorPackIcon: icon("bp.png"), textureIcon: icon("texture.png") };
  return project({ packType, [dynamic ? "dynamicWorldPack" : "worldPack"]: pack, texturePack, packAnalysis: {} as PackAnalysis, arts });
}

/** Runs the type's writers on the fake host, whose extraction unpacks the kept archives; gives the files of "out". */
async function writtenSubmission(record: Project): Promise<FileTree> {
  const written = await testRun(record);
  for (const [path, bytes] of keptBytes) written.bridge.fs.writeFile(path, bytes);
  extractLikeTheHost(written.bridge);
  const icons = { world: record.arts.worldIcon, resourcePack: record.arts.resourcePackIcon, behaviorPack: record.arts.behaviorPackIcon };
  for (const step of writerSteps(record)) {
    const result =
      step.kind === "texture"
        ? await packageTexturePack(written.run, step.name!)
        : step.kind === "world"
          ? await packageWorldPack(written.run, icons)
          : await packageDynamicWorldPack(written.run, icons);
    expect(result).toEqual({ success: true });
  }
  await Promise.all(written.run.background);
  // The host leaves a dynamic world's saved data out of the archive.
  const dynamic = record.packType === "dynamic_world_texture";
  const files = written.tree().filter((name) => !written.bridge.fs.isDirectory(`${OUT}/${name}`) && !(dynamic && name.includes("/db/")));
  const tree = Object.fromEntries(files.map((name) => [name, written.bridge.fs.readText(`${OUT}/${name}`)]));
  written.bridge.uninstall();
  return tree;
}

/** The written files below a folder, named from it. */
function filesBelow(tree: FileTree, folder: string, leftOut: string[] = []): Record<string, string> {
  const below = Object.entries(tree).filter(([name]) => name.startsWith(folder) && !leftOut.some((text) => name.includes(text)));
  return Object.fromEntries(below.map(([name, content]) => [name.slice(folder.length), String(content)]));
}

/** What the host extracts of a part's kept archive, read from the import's copy of the source. */
async function keptFiles(part: PackPart): Promise<Record<string, string>> {
  const kept = part.file as KeptArchive;
  expect(kept.archivePath).toContain("/kept-archives/");
  const files = await extractedFiles(bridge!.fs.readBytes(kept.archivePath), { ...kept, pathToReplace: kept.entriesBelow });
  return Object.fromEntries(Object.entries(files).map(([name, bytes]) => [name, new TextDecoder().decode(bytes)]));
}

/** The texts by language: a texture pack's come back in the order of the source's entries. */
const textsOf = (part: PackPart | undefined) => part?.texts.map((t) => [t.packTextLanguage, t.packName, t.packDescription]).sort();
const manifestOf = (part: PackPart | undefined) => ({ uuid: part?.manifest.header.uuid, version: part?.manifest.header.version });

const WT = "Content/world_template/";
const CASES = (["world_texture", "dynamic_world_texture"] as const).flatMap((packType) => (["archive", "folder"] as const).map((kind) => [packType, kind] as const));

describe("a world or dynamic world with a texture pack beside it, packaged and imported again", () => {
  it.each(CASES)("%s, imported from the %s", async (packType, kind) => {
    const sent = await editedProject(packType);
    const tree = await writtenSubmission(sent);
    const holder = packType === "world_texture" ? "worldPack" : "dynamicWorldPack";
    const orders = kind === "archive" ? entryOrders(Object.keys(tree)) : [undefined];
    for (const [index, order] of orders.entries()) {
      if (bridge) stopImportStore(bridge);
      let store;
      ({ bridge, store } = await startImportStore());
      const sourcePath = await placeSource(bridge, kind === "archive" ? `MoonBase${index}.zip` : `MoonBase${index}`, kind, tree, order);
      const { result } = await importThrough(store, bridge, sourcePath, kind === "folder");
      expect(result?.error).toBeNull();
      const back = store.getState().project!;
      expect(back.packType).toBe(packType);
      const [was, is] = [sent[holder]!, back[holder]!];
      const parts: [string, PackPart | undefined, PackPart | undefined, string, string[]][] = [
        ["world", was.world, is.world, WT, ["resource_packs/", "behavior_packs/"]],
        ["behaviour pack", was.behaviorPack, is.behaviorPack, `${WT}behavior_packs/moon_bp/`, []],
        ["resource pack", was.resourcePack, is.resourcePack, `${WT}resource_packs/moon_rp/`, []],
        ["texture pack", sent.texturePack!, back.texturePack!, "Content/resource_packs/Crisp/", []],
      ];
      for (const [label, before, after, folder, leftOut] of parts) {
        expect(textsOf(after), label).toEqual(textsOf(before));
        expect(manifestOf(after), label).toEqual(manifestOf(before));
        if (kind === "archive") expect(await keptFiles(after!), label).toMatchObject(filesBelow(tree, folder, leftOut));
        else expect(after!.file, label).toBeNull();
      }
      expect([is.behaviorPack?.folderName, is.resourcePack?.folderName, back.texturePack?.folderName]).toEqual(["moon_bp", "moon_rp", "Crisp"]);
      expect(is.resourcePack?.filePath).toBe(`${WT}resource_packs/moon_rp`);
      expect(back.texturePack?.filePath).toBe("Content/resource_packs/Crisp");
      const { worldIcon, behaviorPackIcon, resourcePackIcon, textureIcon } = back.arts;
      expect([worldIcon, behaviorPackIcon, resourcePackIcon, textureIcon].map((found) => found?.path)).toEqual([
        `${WT}world_icon.jpeg`,
        `${WT}behavior_packs/moon_bp/pack_icon.png`,
        `${WT}resource_packs/moon_rp/pack_icon.png`,
        "Content/resource_packs/Crisp/pack_icon.png",
      ]);
    }
  });
});
