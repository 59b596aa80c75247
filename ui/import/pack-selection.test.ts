import { describe, expect, it } from "vitest";
import { analyzeSource } from "./analyze";
import { lang, manifest, zipOf, type FileTree } from "./fixtures/layouts";
import { memorySource, openArchive } from "./open-archive";

async function analyzeArchive(files: FileTree, order: string[] = Object.keys(files)) {
  const sourcePath = "/d/Addon.mcaddon";
  const archive = await openArchive(sourcePath, memorySource(await zipOf(files, order)));
  return (await analyzeSource({ names: archive.names, archive, sourcePath, isFolder: false })).packAnalysis;
}

/** A pack folder: its manifest, one language file naming it, and a file of its own. */
function pack(folder: string, moduleType: "data" | "resources" | "script", name: string, manifestText = manifest(moduleType)): FileTree {
  return {
    [`${folder}/manifest.json`]: manifestText,
    [`${folder}/texts/en_US.lang`]: lang(name),
    [`${folder}/texts/languages.json`]: '["en_US"]',
    [`${folder}/${moduleType === "resources" ? "textures/stone.png" : "entities/mob.json"}`]: "{}",
  };
}

const ADDON: FileTree = {
  ...pack("Alpha BP", "data", "Alpha behavior"),
  ...pack("Beta BP", "data", "Beta behavior"),
  ...pack("Alpha RP", "resources", "Alpha resources"),
  ...pack("Beta RP", "resources", "Beta resources"),
  ...pack("Gamma RP", "resources", "Gamma resources"),
};

const packOrder = (...folders: string[]) => folders.flatMap((folder) => Object.keys(ADDON).filter((name) => name.startsWith(`${folder}/`)));

describe("an add-on with several behavior or resource packs", () => {
  it.each([
    ["in folder order", packOrder("Alpha BP", "Beta BP", "Alpha RP", "Beta RP", "Gamma RP"), "Alpha BP", "Alpha RP"],
    ["the others first", packOrder("Gamma RP", "Beta BP", "Beta RP", "Alpha BP", "Alpha RP"), "Beta BP", "Gamma RP"],
    ["resource packs first", packOrder("Beta RP", "Alpha RP", "Gamma RP", "Alpha BP", "Beta BP"), "Alpha BP", "Beta RP"],
  ])("keeps the first of each kind in the archive's order (%s), each with only its own texts", async (_order, order, behavior, resource) => {
    const analysis = await analyzeArchive(ADDON, order);
    expect(analysis.isAddonPack).toBe(true);
    expect(analysis.behaviorPack.manifest).toBe(`${behavior}/manifest.json`);
    expect(analysis.behaviorPack.textFiles).toEqual([`${behavior}/texts/en_US.lang`]);
    expect(analysis.resourcePack.manifest).toBe(`${resource}/manifest.json`);
    expect(analysis.resourcePack.textFiles).toEqual([`${resource}/texts/en_US.lang`]);
    const shown = order.filter((name) => name.endsWith("/manifest.json")).map((name) => name.slice(0, -"/manifest.json".length));
    const leftOut = shown.filter((folder) => folder !== behavior && folder !== resource);
    expect(analysis.leftOutPacks).toEqual(leftOut.map((folder) => ({ kind: folder.endsWith("BP") ? "behaviorPack" : "resourcePack", folder })));
  });

  it("keeps every pack of the Content layout apart the same way", async () => {
    const analysis = await analyzeArchive({
      ...pack("Content/behavior_packs/one", "data", "One"),
      ...pack("Content/behavior_packs/two", "data", "Two"),
      ...pack("Content/resource_packs/three", "resources", "Three"),
    });
    expect(analysis.behaviorPack.folderName).toBe("one");
    expect(analysis.behaviorPack.textFiles).toEqual(["Content/behavior_packs/one/texts/en_US.lang"]);
    expect(analysis.resourcePack.folderName).toBe("three");
    expect(analysis.leftOutPacks).toEqual([{ kind: "behaviorPack", folder: "Content/behavior_packs/two" }]);
  });

  it("gives a pack whose folder name holds the other's only its own texts", async () => {
    const analysis = await analyzeArchive({ ...pack("Pack", "data", "Behavior"), ...pack("Pack RP", "resources", "Resources"), "docs/texts/en_US.lang": lang("Docs") });
    expect(analysis.behaviorPack.textFiles).toEqual(["Pack/texts/en_US.lang"]);
    expect(analysis.resourcePack.textFiles).toEqual(["Pack RP/texts/en_US.lang"]);
    // A folder beside the packs without a manifest is no pack.
    expect(analysis.leftOutPacks).toEqual([{ kind: "folder", folder: "docs" }]);
  });

  /** A manifest of the kind with its own uuid, depending on the uuids given. */
  const manifestWith = (moduleType: "script" | "resources", uuid: string, dependsOn: string[] = []) =>
    JSON.stringify({
      format_version: 2,
      header: { name: "pack.name", description: "pack.description", uuid, version: [1, 0, 0] },
      modules: [{ type: moduleType, uuid: `${uuid.slice(0, -1)}f`, version: [1, 0, 0] }],
      dependencies: [{ module_name: "@minecraft/server", version: "2.0.0" }, ...dependsOn.map((dependency) => ({ uuid: dependency, version: [1, 0, 0] }))],
    });
  const uuidOf = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, "0")}`;

  it.each([
    ["the resource pack its behaviour pack depends on", uuidOf(4), "Second RP", ["First RP"]],
    ["the first resource pack when the one depended on is not in the archive", uuidOf(9), "First RP", ["Second RP"]],
  ])("keeps the first script behaviour pack with %s, and leaves out every other pack and a folder without a manifest", async (_case, dependency, keptRp, otherRps) => {
    const analysis = await analyzeArchive({
      ...pack("First BP", "script", "First behavior", manifestWith("script", uuidOf(1), [dependency])),
      ...pack("Second BP", "script", "Second behavior", manifestWith("script", uuidOf(2), [uuidOf(3)])),
      ...pack("First RP", "resources", "First resources", manifestWith("resources", uuidOf(3))),
      ...pack("Second RP", "resources", "Second resources", manifestWith("resources", uuidOf(4))),
      "common/scripts/shared.js": "export {};",
      "common/README.md": "shared code",
    });
    expect(analysis.isAddonPack).toBe(true);
    expect(analysis.behaviorPack.manifest).toBe("First BP/manifest.json");
    expect(analysis.resourcePack.manifest).toBe(`${keptRp}/manifest.json`);
    expect(analysis.resourcePack.textFiles).toEqual([`${keptRp}/texts/en_US.lang`]);
    expect(analysis.leftOutPacks).toEqual([
      { kind: "behaviorPack", folder: "Second BP" },
      ...otherRps.map((folder) => ({ kind: "resourcePack", folder })),
      { kind: "folder", folder: "common" },
    ]);
  });

  it("leaves a world's packs, and a pack's inner manifests, as they are", async () => {
    const world = await analyzeArchive({
      "level.dat": "x",
      "levelname.txt": "W",
      ...pack("behavior_packs/one", "data", "One"),
      ...pack("behavior_packs/two", "data", "Two"),
    });
    expect(world.leftOutPacks).toBeUndefined();
    const nested = await analyzeArchive({ ...pack("Outer BP", "data", "Outer"), ...pack("Outer BP/templates/inner", "data", "Inner") });
    expect(nested.leftOutPacks).toBeUndefined();
  });
});
