// Every pack lands in a folder of its own: a name that gives none is a fault of the run.
import { afterEach, describe, expect, it } from "vitest";
import { newAddonPack, newTexturePack, newWorldPack, type PackAnalysis, type PackPart, type Project } from "@/store/model";
import { art, project, text } from "@/tests/store/fixtures";
import { packageAddonPack } from "./addon-writer";
import type { PackResult } from "./pack-result";
import { packageTexturePack } from "./texture-writer";
import { packageWorldPack } from "./world-writer";
import { memoryFile, testRun, type TestRun } from "./writer-test-support";

let current: TestRun | undefined;
afterEach(() => current?.bridge.uninstall());

const icon = (name: string) => ({ ...art(name), file: memoryFile(name) });
const ICONS = { world: null, resourcePack: icon("rp.png"), behaviorPack: icon("bp.png") };

function packPart(member: "behaviorPack" | "resourcePack", folderName: string | undefined): PackPart {
  const part = { ...newAddonPack()[member]!, texts: [text("en_US.lang", "Pack", "A pack")], folderName };
  part.manifest.header.version = [1, 0, 0];
  return part;
}

function worldProject(behaviorFolder: string | undefined): Project {
  const worldPack = newWorldPack();
  worldPack.world!.texts = [text("en_US.lang", "World", "A world")];
  worldPack.behaviorPack = packPart("behaviorPack", behaviorFolder);
  worldPack.resourcePack = packPart("resourcePack", "world_rp");
  return project({ packType: "world", worldPack, packAnalysis: {} as PackAnalysis });
}

function addonProject(resourceFolder: string | undefined): Project {
  const addonPack = { behaviorPack: packPart("behaviorPack", "mobs_bp"), resourcePack: packPart("resourcePack", resourceFolder) };
  return project({ packType: "add_on", addonPack, packAnalysis: {} as PackAnalysis });
}

function textureProject(): Project {
  const texturePack = { ...newTexturePack(), texts: [text("en_US.lang", "Crisp", "Sharp")] };
  texturePack.manifest.header.version = [1, 0, 0];
  return project({ packType: "texture", texturePack, arts: { ...project().arts, textureIcon: icon("icon.png") } });
}

interface Case {
  record: () => Project;
  write: (current: TestRun) => Promise<PackResult>;
  kindFolder: string;
  type: string;
  /** A pack of the same writer that has a folder and is still written by a forced run. */
  kept?: string;
}

const CASES: [string, Case][] = [
  ...["", undefined, "..", "/"].map((name): [string, Case] => [
    `a world's behaviour pack named ${JSON.stringify(name)}`,
    {
      record: () => worldProject(name),
      write: (t) => packageWorldPack(t.run, ICONS),
      kindFolder: "Content/world_template/behavior_packs",
      type: "bw.bp",
      kept: "Content/world_template/resource_packs/world_rp/manifest.json",
    },
  ]),
  [
    'an add-on\'s resource pack named ""',
    {
      record: () => addonProject(""),
      write: (t) => packageAddonPack(t.run, ICONS),
      kindFolder: "Content/resource_packs",
      type: "bw.rp",
      kept: "Content/behavior_packs/mobs_bp/manifest.json",
    },
  ],
  ['a texture pack the run names ".."', { record: textureProject, write: (t) => packageTexturePack(t.run, ".."), kindFolder: "Content/resource_packs", type: "bw.texture" }],
];

/** The files written straight into the kind folder, not in a pack folder of their own. */
const looseFiles = (t: TestRun, kindFolder: string) => t.tree().filter((path) => path.startsWith(`${kindFolder}/`) && !path.slice(kindFolder.length + 1).includes("/"));

describe("a pack whose name gives no folder of its own", () => {
  it.each(CASES)("%s fails a normal run before anything of it is written", async (_, { record, write, kindFolder, type }) => {
    current = await testRun(record());
    expect(await write(current)).toEqual({ success: false, message: "pack.errors.packaging.packFolderNameMissing", type });
    expect(current.errorFlag()).toBe(true);
    expect(current.tree().filter((path) => path.startsWith(kindFolder))).toEqual([]);
  });

  it.each(CASES)("%s is left out of a forced run, which reports it", async (_, { record, write, kindFolder, type, kept }) => {
    current = await testRun(record(), { forced: true });
    expect((await write(current)).success).toBe(true);
    await Promise.all(current.run.background);
    expect(current.run.problems).toContainEqual({ message: "pack.errors.packaging.packFolderNameMissing", type });
    expect(looseFiles(current, kindFolder)).toEqual([]);
    expect(current.tree().filter((path) => path.startsWith(`${kindFolder}/texts`))).toEqual([]);
    if (kept) expect(current.tree()).toContain(kept);
  });

  it("a forced world run lists and links only the packs it wrote", async () => {
    current = await testRun(worldProject(""), { forced: true });
    await packageWorldPack(current.run, ICONS);
    expect(current.tree()).not.toContain("Content/world_template/world_behavior_packs.json");
    expect(current.tree()).toContain("Content/world_template/world_resource_packs.json");
    expect(JSON.parse(current.read("Content/world_template/resource_packs/world_rp/manifest.json")).dependencies).toEqual([]);
  });
});
