import { afterEach, describe, expect, it, vi } from "vitest";
import { LogManager } from "@/diagnostics";
import { installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { getPackTypeFromAnalysis } from "@/store/model/pack-type";
import type { ImportKind, PackAnalysis, Project } from "@/store/model/types";
import { project } from "@/tests/store/fixtures";
import { analyzeSource } from "./analyze";
import { buildEntryList, defaultPackName } from "./entry-names";
import { entryOrders, LAYOUT_CASES, lang, manifest, zipOf, type FileTree } from "./fixtures/layouts";
import { checkForBehaviorPack, checkForDynamicWorld, checkForResourcePack } from "./manifest-checks";
import { getImportTargetFolder } from "./target-folder";
import { memorySource, openArchive } from "./open-archive";

let bridge: FakeBridge | null = null;
afterEach(() => {
  bridge?.uninstall();
  bridge = null;
  vi.restoreAllMocks();
});

async function analyzeArchive(files: FileTree, sourcePath = "/d/Pack.zip", order?: string[]) {
  const archive = await openArchive(sourcePath, memorySource(await zipOf(files, order)));
  return analyzeSource({ names: archive.names, archive, sourcePath, isFolder: false });
}

/** The tree written below a folder of the fake host, analysed as a folder source. */
async function analyzeFolder(files: FileTree, folder = "/Users/tester/Downloads/MyRP") {
  bridge = installFakeBridge();
  for (const [name, content] of Object.entries(files)) bridge.fs.writeFile(`${folder}/${name}`, content);
  return analyzeSource({ names: Object.keys(files), archive: null, sourcePath: folder, isFolder: true });
}

function targetOf(
  analysis: { packAnalysis: PackAnalysis; initialAnalyzeResult: Project["initialAnalyzeResult"] },
  kind: ImportKind = "NORMAL",
  sourcePath = analysis.packAnalysis.fileOrFolderPath,
) {
  const record = project({
    packType: getPackTypeFromAnalysis(analysis.packAnalysis),
    packAnalysis: analysis.packAnalysis,
    initialAnalyzeResult: analysis.initialAnalyzeResult,
    paths: { basePath: "", outPath: "", fileOrFolderPath: sourcePath },
  });
  return getImportTargetFolder(record, kind, analysis.packAnalysis.isFolder ? "copy" : "extract");
}

const sortedLists = (_key: string, value: unknown) => (Array.isArray(value) ? [...value].sort((x, y) => JSON.stringify(x).localeCompare(JSON.stringify(y))) : value);

const WORLD: FileTree = {
  "Content/world_template/manifest.json": manifest("world_template"),
  "Content/world_template/level.dat": "x",
  "Content/world_template/texts/en_US.lang": lang("W"),
};

describe("the entry list", () => {
  it("drops macOS leftovers, keeps a top-level '._' name and refuses names that lead outside or hold control characters", () => {
    const list = buildEntryList([
      "__MACOSX/._a.png",
      "a/._b.png",
      "a/.DS_Store",
      "._top.png",
      "../x.txt",
      "a/../../x.txt",
      "/tmp/x.txt",
      "\\evil.txt",
      "C:/evil.txt",
      "a\\..\\b.txt",
      "a/b..c.txt",
      "a/b\u0000c.txt",
      "textures/line\nbreak.png",
      "textures/esc\u001b[31m.png",
      "textures/bell\u0007.png",
      "textures/del\u007f.png",
      "textures/c1\u0085.png",
      "textures/gnp.\u202eexe",
      "textures/\u2066isolate.png",
      "textures/caf\u00e9 \u202f.png",
    ]);
    expect(list.names).toEqual(["._top.png", "a/b..c.txt", "textures/caf\u00e9 \u202f.png"]);
    const outside = ["../x.txt", "a/../../x.txt", "/tmp/x.txt", "\\evil.txt", "C:/evil.txt", "a\\..\\b.txt"];
    const controls = ["line\nbreak.png", "esc\u001b[31m.png", "bell\u0007.png", "del\u007f.png", "c1\u0085.png", "gnp.\u202eexe", "\u2066isolate.png"];
    expect(list.refused).toEqual([
      ...outside.map((name) => ({ name, reason: "leads_outside" })),
      { name: "a/b\u0000c.txt", reason: "nul" },
      ...controls.map((name) => ({ name: `textures/${name}`, reason: "control_characters" })),
    ]);
  });

  it.each([
    ["/home/u/World.mcworld", false, "World"],
    ["/home/u/noextension", false, ""],
    ["/home/u/My.Pack.zip", false, "My.Pack"],
    ["C:\\Users\\u\\Addon.mcaddon", false, "Addon"],
    ["/home/u/MyFolder", true, "MyFolder"],
    ["C:\\Users\\u\\MyFolder", true, "MyFolder"],
  ])("the default pack name of %s is %j", (path, isFolder, expected) => {
    expect(defaultPackName(path, isFolder)).toBe(expected);
  });
});

describe("the manifest checks", () => {
  it("tell the module types apart and give false for what cannot be read, with an error line", async () => {
    const errors = vi.spyOn(LogManager, "error");
    const archive = await openArchive(
      "/d/a.zip",
      memorySource(
        await zipOf({ "bp/manifest.json": manifest("data"), "rp/manifest.json": manifest("resources"), "bad/manifest.json": "{not json", "none/manifest.json": "{}" }, undefined, {
          folders: true,
        }),
      ),
    );
    const check = (fn: typeof checkForBehaviorPack, name: string) => fn(archive, name, "/d/a.zip");
    expect([await check(checkForBehaviorPack, "bp/manifest.json"), await check(checkForResourcePack, "bp/manifest.json")]).toEqual([true, false]);
    expect([await check(checkForBehaviorPack, "rp/manifest.json"), await check(checkForResourcePack, "rp/manifest.json")]).toEqual([false, true]);
    expect(errors).not.toHaveBeenCalled();
    expect(await check(checkForBehaviorPack, "missing/manifest.json")).toBe(false);
    expect(await check(checkForResourcePack, "bp/")).toBe(false);
    expect(errors).not.toHaveBeenCalled();
    expect(await check(checkForBehaviorPack, "bad/manifest.json")).toBe(false);
    expect(await check(checkForResourcePack, "none/manifest.json")).toBe(false);
    expect(await check(checkForDynamicWorld, "bad/manifest.json")).toBe(false);
    expect(errors.mock.calls.map(([line]) => line)).toEqual([
      "[checking] [checkForBehaviorPack] → Error checking behavior pack: ",
      "[checking] [checkForResourcePack] → Error checking resource pack: ",
      "[checking] [checkForDynamicWorld] → Error checking dynamic world: ",
    ]);
  });
});

describe("screenshots", () => {
  it("keep the order of their numbers, whatever order the archive lists them in", async () => {
    const shots = (folder: string, name: string) => [1, 0, 3, 2, 10, 4].map((n) => `${folder}/${name}_${n}.jpg`);
    const names = [...shots("Store Art", "Pack_screenshot"), ...shots("Marketing Art", "Pack_MarketingScreenshot")];
    const { packAnalysis: a } = await analyzeArchive(
      { ...Object.fromEntries(names.map((name) => [name, "jpg"])), "Content/skin_pack/manifest.json": manifest("skin_pack") },
      "/d/Shots.zip",
      names,
    );
    const numbers = (list: { path: string }[]) => list.map((entry) => Number(/_(\d+)\.jpg$/.exec(entry.path)![1]));
    expect(numbers(a.arts.storeArts)).toEqual([0, 1, 2, 3, 4, 10]);
    expect(numbers(a.arts.marketingArts)).toEqual([0, 1, 2, 3, 4, 10]);
  });
});

describe("manifests with comments", () => {
  const commented = (moduleType: string) => `// made by hand\n{ /* kind */ "format_version": 2, "header": { "name": "x" }, "modules": [{ "type": "${moduleType}" }] }`;

  it("analyses an add-on whose manifests carry comments as an add-on", async () => {
    const { packAnalysis: a } = await analyzeArchive(
      { "bp/manifest.json": commented("data"), "rp/manifest.json": commented("resources"), "rp/texts/en_US.lang": lang("RP") },
      "/d/Mobs.mcaddon",
    );
    expect([a.isAddonPack, a.hasBehaviorPack, a.hasResourcePack]).toEqual([true, true, true]);
  });
});

describe("the two passes", () => {
  it("records a submission at the top of the archive unchanged", async () => {
    const { packAnalysis: a } = await analyzeArchive({
      ...WORLD,
      "Marketing Art/X_MarketingKeyArt.jpg": "k",
      "Store Art/X_panorama_0.jpg": "p",
    });
    expect(a.pathToReplace).toBeNull();
    expect(a.worldPackFilePaths.manifest).toBe("Content/world_template/manifest.json");
    expect(a.worldPackFilePaths.path).toBe("Content/world_template/");
    expect(a.worldPackFilePaths.textFiles).toEqual(["Content/world_template/texts/en_US.lang"]);
    expect(a.arts.keyArt).toEqual({ path: "Marketing Art/X_MarketingKeyArt.jpg" });
    expect(a.arts.panorama).toEqual({ path: "Store Art/X_panorama_0.jpg" });
  });

  it("strips the top folder of a wrapped submission from every recorded path", async () => {
    const wrapped = Object.fromEntries(Object.entries(WORLD).map(([name, content]) => [`MyPack/${name}`, content]));
    const { packAnalysis: a } = await analyzeArchive({ ...wrapped, "MyPack/Store Art/X_Thumbnail_0.jpg": "t" });
    expect(a.pathToReplace).toBe("MyPack/");
    expect(a.worldPackFilePaths.manifest).toBe("Content/world_template/manifest.json");
    expect(a.arts.thumbnail).toEqual({ path: "Store Art/X_Thumbnail_0.jpg" });
  });

  it.each([
    [{ allow_random_seed: true }, true],
    [{ allow_random_seed: false }, false],
    [{}, false],
  ])("a world manifest with header %j is a dynamic world: %s", async (header, dynamic) => {
    const { packAnalysis: a } = await analyzeArchive({
      ...WORLD,
      "Content/world_template/manifest.json": JSON.stringify({ header, modules: [] }),
    });
    expect([a.isDynamicWorldPack, a.isWorldPack]).toEqual([dynamic, !dynamic]);
  });

  it("takes only the first world manifest under Content/", async () => {
    const { packAnalysis: a } = await analyzeArchive(
      {
        "Content/world_template/manifest.json": manifest("world_template"),
        "Content/world_template/sub/Content/world_template/manifest.json": manifest("world_template", { dynamic: true }),
      },
      "/d/Pack.zip",
    );
    expect(a.worldPackFilePaths.manifest).toBe("Content/world_template/manifest.json");
    expect(a.isWorldPack).toBe(true);
  });

  it("reads an add-on of two nested packs as the layout rules record it", async () => {
    const files: FileTree = {
      "MyBP/manifest.json": manifest("data"),
      "MyBP/pack_icon.png": "i",
      "MyRP/manifest.json": manifest("resources"),
      "MyRP/pack_icon.png": "i",
      "MyRP/texts/en_US.lang": lang("RP"),
    };
    const result = await analyzeArchive(files, "/d/Addon.mcaddon");
    const { initialAnalyzeResult: i, packAnalysis: a } = result;
    expect(i).toMatchObject({
      isMcAddon: true,
      mcAddonBPManifestPath: "MyBP/manifest.json",
      mcAddonBPFolderName: "MyBP",
      mcAddonRPManifestPath: "MyRP/manifest.json",
      mcAddonRPFolderName: "MyRP",
      isTexturePack: false,
    });
    expect(a.behaviorPack).toMatchObject({ path: "Content/behavior_packs/MyBP/", folderName: "MyBP/", manifest: "MyBP/manifest.json" });
    expect(a.resourcePack).toMatchObject({ path: "Content/resource_packs/MyRP/", folderName: "MyRP/", textFiles: ["MyRP/texts/en_US.lang"] });
    expect(a.behaviorPack.packIcon?.path).toBe("Content/behavior_packs/MyBP/pack_icon.png");
    expect(a.resourcePack.packIcon?.path).toBe("Content/resource_packs/MyRP/pack_icon.png");
    expect(a.pathToReplace).toBe("Content/resource_packs/");
    expect(targetOf(result)).toBe("Content/");
  });

  it.each([
    ["Prefix.mcaddon", "Pack", "Pack RP"],
    ["Inner.mcaddon", "My Mobs RP BP", "Mobs RP"],
  ])("gives each pack of %s only the files of its own folder, %j and %j", async (source, bp, rp) => {
    const layout = LAYOUT_CASES.find((c) => c.source === source && c.kind === "archive")!;
    const { packAnalysis: a } = await analyzeArchive(layout.files, `/d/${source}`);
    const own = (packs: string, folder: string) => ({
      path: `Content/${packs}/${folder}/`,
      packIcon: expect.objectContaining({ path: `Content/${packs}/${folder}/pack_icon.png` }),
      langJson: `Content/${packs}/${folder}/texts/languages.json`,
      textFiles: [`${folder}/texts/en_US.lang`, `${folder}/texts/es_ES.lang`],
    });
    expect(a.behaviorPack).toMatchObject(own("behavior_packs", bp));
    expect(a.resourcePack).toMatchObject(own("resource_packs", rp));
  });

  it("reads a folder with a resource pack at its top as a texture pack", async () => {
    const result = await analyzeFolder({ "manifest.json": manifest("resources"), "pack_icon.png": "i" });
    const { initialAnalyzeResult: i, packAnalysis: a } = result;
    expect(i).toMatchObject({ isFlatAddonRp: true, isResourcePack: true, isTexturePack: true });
    expect(a.resourcePack).toMatchObject({ path: "Content/resource_packs/MyRP/", manifest: "manifest.json", folderName: "MyRP/" });
    expect(a.pathToReplace).toBe("Content/resource_packs/MyRP/");
    expect(a.arts.textureIcon).toEqual({ path: "Content/resource_packs/MyRP/pack_icon.png" });
    expect(targetOf(result)).toBe("Content/resource_packs/MyRP/");
  });

  it("reads a world shared without Content/ as a world template", async () => {
    const result = await analyzeArchive({ "level.dat": "x", "levelname.txt": "W", "world_icon.jpeg": "j", "db/CURRENT": "c" }, "/d/W.mcworld");
    const { initialAnalyzeResult: i, packAnalysis: a } = result;
    expect([i.hasWorldFiles, i.hasMcTemplateFormat]).toEqual([true, true]);
    expect(a.isWorldPack).toBe(true);
    expect(a.worldPackFilePaths.world_icon?.path).toBe("Content/world_template/world_icon.jpeg");
    expect(a.pathToReplace).toBe("Content/world_template/");
    expect(targetOf(result)).toBe("Content/world_template/");
  });

  it("records a marketing screenshot that is also the partner art twice, and only art files", async () => {
    const { packAnalysis: a } = await analyzeArchive({
      "Marketing Art/ScreenshotPartnerArt.PNG": "x",
      "Marketing Art/notes_screenshot.txt": "x",
    });
    expect(a.hasMarketingArts).toBe(true);
    expect(a.arts.marketingArts).toEqual([{ path: "Marketing Art/ScreenshotPartnerArt.PNG" }]);
    expect(a.arts.partnerArt).toEqual({ path: "Marketing Art/ScreenshotPartnerArt.PNG" });
  });

  it("finds nothing importable in content of no known layout", async () => {
    const { packAnalysis: a } = await analyzeArchive({
      "notes/readme.txt": "x",
      "other/manifest.json": JSON.stringify({ header: {}, modules: [{ type: "interface" }] }),
      "photo.png": "p",
      "a/manifest.json": "{}",
    });
    expect([a.isSkinPack, a.isTexturePack, a.isWorldPack, a.isAddonPack, a.isDynamicWorldPack, a.isResourcePack]).toEqual([false, false, false, false, false, false]);
    expect([a.hasBehaviorPack, a.hasResourcePack]).toEqual([false, false]);
  });
});

describe("names as the host's extraction resolves them", () => {
  it("reads a pack zipped from '.', or with doubled or backslash separators, as its plain twin", async () => {
    const plain: FileTree = { "manifest.json": manifest("resources"), "textures/a.png": "x", "texts/en_US.lang": lang("R") };
    const expected = await analyzeArchive(plain, "/d/rp.mcpack");
    const twins = [(name: string) => `./${name}`, (name: string) => name.replace("/", "//./"), (name: string) => `.\\${name.replace("/", "\\")}`];
    for (const rename of twins) {
      const twin = Object.fromEntries(Object.entries(plain).map(([name, content]) => [rename(name), content]));
      const analysis = await analyzeArchive(twin, "/d/rp.mcpack");
      expect(JSON.stringify(analysis, sortedLists)).toBe(JSON.stringify(expected, sortedLists));
      expect(targetOf(analysis)).toBe("Content/resource_packs/rp/");
    }
  });
});

describe("a long list of entries", () => {
  it("is analysed in runs that let the page paint in between, and finds what lies past the first runs", async () => {
    bridge = installFakeBridge();
    const folder = "/Users/tester/Downloads/BigRP";
    bridge.fs.writeFile(`${folder}/manifest.json`, manifest("resources"));
    const names = ["manifest.json", ...Array.from({ length: 45_000 }, (_, i) => `entity/set${Math.floor(i / 500)}/e${i}.json`), "texts/en_US.lang", "pack_icon.png"];
    let analysed = false;
    let paintedDuring = false;
    setTimeout(() => (paintedDuring = !analysed), 0);
    const result = await analyzeSource({ names, archive: null, sourcePath: folder, isFolder: true });
    analysed = true;
    expect(paintedDuring).toBe(true);
    expect(result.packAnalysis.isTexturePack).toBe(true);
    expect(result.packAnalysis.resourcePack.textFiles).toEqual(["texts/en_US.lang"]);
    expect(result.packAnalysis.arts.textureIcon).toEqual({ path: "Content/resource_packs/BigRP/pack_icon.png" });
  });
});

describe("every generated layout, in every entry order", () => {
  const archives = LAYOUT_CASES.filter((layout) => layout.kind === "archive");
  it.each(archives.map((layout) => [layout.name, layout] as const))("%s", async (_name, layout) => {
    const seen = new Set<string>();
    for (const order of entryOrders(Object.keys(layout.files))) {
      const result = await analyzeArchive(layout.files, `/Users/tester/Downloads/${layout.source}`, order);
      const a = result.packAnalysis;
      expect(getPackTypeFromAnalysis(a)).toBe(layout.packType);
      expect(targetOf(result)).toBe(layout.target);
      const parts = layout.parts;
      expect(a.isWorldPack).toBe(Boolean(parts.world));
      expect(a.isDynamicWorldPack).toBe(Boolean(parts.dynamicWorld));
      expect(a.isSkinPack).toBe(Boolean(parts.skinPack));
      expect(a.isTexturePack).toBe(Boolean(parts.texturePack));
      expect(a.hasBehaviorPack).toBe(Boolean(parts.worldBehaviorPack || parts.addonBehaviorPack));
      expect(a.hasResourcePack).toBe(Boolean(parts.worldResourcePack || parts.addonResourcePack || parts.texturePack));
      // Apart from the order of lists and the prefix an add-on's last manifest leaves (which no entry
      // begins with), the order of the entries changes nothing.
      seen.add(JSON.stringify({ ...a, pathToReplace: a.isAddonPack ? null : a.pathToReplace }, sortedLists));
    }
    expect(seen.size).toBe(1);
  });
});
