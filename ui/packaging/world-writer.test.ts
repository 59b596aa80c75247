import { afterEach, describe, expect, it } from "vitest";
import { newAddonPack, newDynamicWorldPack, newWorldPack, type PackAnalysis, type Project, type WorldPack } from "@/store/model";
import { art, project, text } from "@/tests/store/fixtures";
import { packageDynamicWorldPack, packageWorldPack, type WorldIcons } from "./world-writer";
import { jpegBytes, KEPT_ARCHIVES, keptArchive, memoryFile, OUT, testRun, uuidService, type TestRun } from "./writer-test-support";

let current: TestRun | undefined;
afterEach(() => current?.bridge.uninstall());

const KEPT = `${KEPT_ARCHIVES}/moon.zip`;
const U = (n: number) => `00000000-0000-1000-8000-${String(n).padStart(12, "0")}`;
const icon = (name: string, content: BlobPart = `bytes of ${name}`) => ({ ...art(name), file: memoryFile(name, content) });
// The world icon goes out as "world_icon.jpeg": bytes that are JPEG already stay as they are.
const WORLD_ICON_BYTES = jpegBytes("bytes of world.jpeg");
const ICONS: WorldIcons = { world: icon("world.jpeg", WORLD_ICON_BYTES), resourcePack: icon("rp.png"), behaviorPack: icon("bp.png") };

function worldPack(): WorldPack {
  const pack = newWorldPack();
  const addon = newAddonPack();
  pack.world!.texts = [text("en_US", " Moon Base ", "A base"), text("fr_FR.lang", "Base lunaire", "")];
  pack.world!.file = keptArchive(KEPT, "Moon/", ["resource_packs/", "behavior_packs/"]);
  pack.world!.manifest.header.base_game_version = [1, 21, 50];
  pack.behaviorPack = { ...addon.behaviorPack!, folderName: "moon_bp", texts: [text("en_US.lang", "BP", "Behaviour")] };
  pack.resourcePack = { ...addon.resourcePack!, folderName: "moon_rp", texts: [text("en_US.lang", "RP", "Resources")] };
  pack.behaviorPack.manifest.header.version = [1, 0, 0];
  pack.resourcePack.manifest.header.version = [2, 0, 0];
  return pack;
}

function worldProject(extra: Partial<Project> = {}): Project {
  return project({ packType: "world", worldPack: worldPack(), packAnalysis: {} as PackAnalysis, ...extra });
}

async function written(record: Project, options: Parameters<typeof testRun>[1] = {}, icons = ICONS) {
  current = await testRun(record, options);
  const result = await packageWorldPack(current.run, icons);
  await Promise.all(current.run.background);
  return result;
}

describe("packageWorldPack", () => {
  it("lays out the world template with its packs, manifests, lists, icons and texts", async () => {
    const record = worldProject();
    const result = await written(record, { uuids: uuidService(U(1), U(2), U(3), U(4), U(5), U(6)) });
    expect(result).toEqual({ success: true });
    const t = current!;
    expect(t.tree()).toEqual(
      expect.arrayContaining([
        "Content/world_template/manifest.json",
        "Content/world_template/world_icon.jpeg",
        "Content/world_template/levelname.txt",
        "Content/world_template/world_behavior_packs.json",
        "Content/world_template/world_resource_packs.json",
        "Content/world_template/texts/en_US.lang",
        "Content/world_template/texts/fr_FR.lang",
        "Content/world_template/texts/languages.json",
        "Content/world_template/behavior_packs/moon_bp/manifest.json",
        "Content/world_template/behavior_packs/moon_bp/pack_icon.png",
        "Content/world_template/behavior_packs/moon_bp/texts/en_US.lang",
        "Content/world_template/resource_packs/moon_rp/pack_icon.png",
        "Marketing Art",
        "Store Art",
      ]),
    );
    const world = JSON.parse(t.read("Content/world_template/manifest.json"));
    expect(world.header).toMatchObject({ uuid: U(1), version: [1, 0, 0], base_game_version: [1, 21, 50] });
    expect(world.modules[0].uuid).toBe(U(2));
    expect(t.read("Content/world_template/manifest.json")).toBe(JSON.stringify(record.worldPack!.world!.manifest, null, 4));
    expect(JSON.parse(t.read("Content/world_template/world_behavior_packs.json"))).toEqual([{ version: [1, 0, 0], pack_id: U(3) }]);
    expect(JSON.parse(t.read("Content/world_template/world_resource_packs.json"))).toEqual([{ version: [2, 0, 0], pack_id: U(5) }]);
    expect(t.read("Content/world_template/levelname.txt")).toBe(" Moon Base ");
    expect(t.bridge.fs.readBytes(`${OUT}/Content/world_template/world_icon.jpeg`)).toEqual(WORLD_ICON_BYTES);
    expect(t.read("Content/world_template/texts/en_US.lang")).toBe("pack.name=Moon Base\npack.description=A base\n");
    expect(t.read("Content/world_template/texts/fr_FR.lang")).toBe("pack.name=Base lunaire\npack.description=pack.description\n");
    expect(t.read("Content/world_template/texts/languages.json")).toBe('[\n    "en_US",\n    "fr_FR"\n]');
    const bp = JSON.parse(t.read("Content/world_template/behavior_packs/moon_bp/manifest.json"));
    expect(bp.dependencies).toEqual([{ uuid: U(5), version: [2, 0, 0] }]);
  });

  it("has the host extract the kept archive's entries into the template, keeping the archive for the next run", async () => {
    await written(worldProject());
    const calls = current!.bridge.callsTo("decompress_zip_file").map((call) => call.args);
    expect(calls).toEqual([
      {
        filePath: KEPT,
        fileTargetPath: `${OUT}/Content/world_template/`,
        deleteFile: false,
        pathToReplace: "Moon/",
        entriesBelow: "Moon/",
        leftOut: ["resource_packs/", "behavior_packs/"],
      },
    ]);
    expect(current!.bridge.callsTo("plugin:fs|write_file").filter((call) => decodeURIComponent(call.headers.path).endsWith(".zip"))).toEqual([]);
  });

  it("fails the world part when its kept archive names no archive on disk", async () => {
    const record = worldProject();
    record.worldPack!.world!.file = {};
    expect(await written(record)).toEqual({ success: false, message: "pack.errors.packaging.failedToSaveWorldFile" });
    expect(current!.bridge.callsTo("decompress_zip_file")).toEqual([]);
  });

  it("never lets an imported folder name lead out of the world template", async () => {
    const record = worldProject();
    record.worldPack!.behaviorPack!.folderName = "../../../../evil";
    await written(record);
    expect(current!.tree()).toContain("Content/world_template/behavior_packs/evil/manifest.json");
    expect(current!.bridge.fs.paths().filter((p) => p.includes("evil") && !p.startsWith(OUT))).toEqual([]);
  });

  it.each<[string, (r: Project) => void, Partial<WorldIcons>, string, string?]>([
    ["a missing world icon", () => {}, { world: null }, "pack.errors.packaging.iconMissing", "bw.worldPack"],
    ["a behaviour pack icon without its file", () => {}, { behaviorPack: art("bp.png") }, "pack.errors.packaging.iconMissing", "bw.bp"],
    ["a language that names no file", (r) => (r.worldPack!.world!.texts[1].packTextLanguage = ".."), {}, "pack.errors.packaging.failedToSaveLanguageFiles", "bw.worldPack"],
    ["a world without texts, so no level name", (r) => (r.worldPack!.world!.texts = []), {}, "pack.errors.mapPackNeedsName", "bw.worldPack"],
  ])("%s fails a normal run and is passed over in a forced one", async (_, change, icons, message, type) => {
    const normal = worldProject();
    change(normal);
    expect(await written(normal, {}, { ...ICONS, ...icons })).toEqual({ success: false, message, type });
    expect(current!.errorFlag()).toBe(true);
    current!.bridge.uninstall();

    const forced = worldProject();
    change(forced);
    expect(await written(forced, { forced: true }, { ...ICONS, ...icons })).toEqual({ success: true });
    expect(current!.errorFlag()).toBe(false);
    expect(current!.run.problems).toEqual([{ message, type }]);
    expect(current!.lines.some((line) => line.level === "warn")).toBe(true);
  });

  it("fails with the world's message when its extraction fails, after the packs are written", async () => {
    current = await testRun(worldProject());
    current.bridge.handle("decompress_zip_file", () => false);
    const result = await packageWorldPack(current.run, ICONS);
    expect(result).toEqual({ success: false, message: "pack.errors.packaging.failedToSaveWorldFile" });
    expect(current.tree()).toContain("Content/world_template/resource_packs/moon_rp/manifest.json");
    expect(current.lines.map((line) => line.message)).toContain("[decompressFile] [packageWorldPack] → Failed to decompress the Map Pack File");
  });

  it("never writes bytes that are no JPEG as the world icon: they are drawn anew, and what cannot be drawn fails", async () => {
    current = await testRun(worldProject());
    const result = await packageWorldPack(current.run, { ...ICONS, world: icon("WORLD.PNG", "no image at all") });
    expect(result).toEqual({ success: false, message: "pack.errors.packaging.failedToSaveIcon", type: "bw.worldPack" });
    expect(current.tree()).not.toContain("Content/world_template/world_icon.jpeg");
  });

  it("removes stray top-level entries of the work tree after writing", async () => {
    current = await testRun(worldProject());
    current.bridge.fs.writeFile(`${OUT}/stray.txt`, "x");
    current.bridge.fs.writeFile(`${OUT}/Content`.replace("Content", "leftover/a.txt"), "x");
    await packageWorldPack(current.run, ICONS);
    await Promise.all(current.run.background);
    expect(current.bridge.fs.list(OUT)).toEqual(["Content", "Marketing Art", "Store Art"]);
  });

  it.each<[string, Partial<Project>, boolean, { success: boolean; message: string; type?: string }]>([
    ["without an import", { packAnalysis: null }, false, { success: false, message: "Project or World Pack is null" }],
    ["without a world pack", { worldPack: null }, false, { success: false, message: "Project or World Pack is null" }],
    ["without a world pack, forced", { worldPack: null }, true, { success: false, message: "bw.worldPackNotFound", type: "error" }],
  ])("answers %s", async (_, extra, forced, expected) => {
    expect(await written(worldProject(extra), { forced })).toEqual(expected);
  });
});

describe("packageDynamicWorldPack", () => {
  it("writes the dynamic world and keeps its header options", async () => {
    const pack = newDynamicWorldPack();
    pack.world!.texts = [text("en_US.lang", "Isles", "Random isles")];
    current = await testRun(project({ packType: "dynamic_world", dynamicWorldPack: pack, packAnalysis: {} as PackAnalysis }));
    expect(await packageDynamicWorldPack(current.run, ICONS)).toEqual({ success: true });
    expect(JSON.parse(current.read("Content/world_template/manifest.json")).header.allow_random_seed).toBe(true);
    expect(current.tree()).not.toContain("Content/world_template/world_behavior_packs.json");
    expect(current.lines.map((line) => line.message)).toContain("|PACKAGE| Dynamic World Pack");
  });
});
