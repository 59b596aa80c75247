import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LogManager } from "@/diagnostics";
import { installFakeBridge } from "@/host/fake-bridge";
import type { AnalysedPackFolder, PackText } from "@/store/model/types";
import { lang, manifest, zipOf, type FileTree } from "./fixtures/layouts";
import { extractBehaviorManifest, extractManifest, extractResourceManifest, extractSkinPackManifest } from "./manifests";
import { getPackFile, importBehaviorPack, importDynamicWorldPack, importResourcePack, importSkinPack, importWorldPack } from "./part-readers";
import { getSkinDefaultName } from "./skins-json";
import { unsanitizedPath } from "./source-files";
import { parseLangFile, readTextFiles } from "./text-files";
import { configureUuidService } from "@/store/uuid-service";
import { memorySource, openArchive } from "./open-archive";

const U = ["11111111-1111-1111-8111-111111111111", "22222222-2222-1222-8222-222222222222"];
const archiveOf = async (files: FileTree, path = "/d/a.zip") => openArchive(path, memorySource(await zipOf(files)));
const text = (packTextLanguage: string, translations: PackText["translations"] = []): PackText => ({ packTextLanguage, packName: "", packDescription: "", translations });

beforeEach(() => configureUuidService(""));
afterEach(() => vi.restoreAllMocks());

describe("language files", () => {
  it("reads the name, the description and the translations, passing over lines without '='", () => {
    const parsed = parseLangFile("en_US.lang", "pack.name=My Pack\npack.description=Best pack\r\n## comment\nitem.sword=Sword\n=novalue\nempty=\n");
    expect(parsed).toEqual({ packTextLanguage: "en_US.lang", packName: "My Pack", packDescription: "Best pack", translations: [{ key: "item.sword", value: "Sword" }] });
  });

  it("keeps the whole value after the first '=', as the game does", () => {
    expect(parseLangFile("en_US.lang", "tip.one=a=b\nlink=https://x.example/?a=1&b=2").translations).toEqual([
      { key: "tip.one", value: "a=b" },
      { key: "link", value: "https://x.example/?a=1&b=2" },
    ]);
  });

  it("names a skin pack by its skinpack. key and keeps its skin names as translations", () => {
    const parsed = parseLangFile("en_US.lang", "skinpack.MyPack=My Pack\nskin.MyPack.Hero=Hero Knight\n", true);
    expect(parsed.packName).toBe("My Pack");
    expect(parsed.translations).toEqual([{ key: "skin.MyPack.Hero", value: "Hero Knight" }]);
    expect(getSkinDefaultName([parsed], "Hero", "MyPack")).toBe("Hero Knight");
    expect(getSkinDefaultName([parsed], "Villain", "MyPack")).toBe("Villain");
    expect(getSkinDefaultName([text("de_DE.lang")], "Hero", "MyPack")).toBe("Hero");
  });

  it("names a skin from the English file wherever the archive lists it", () => {
    const english = parseLangFile("en_US.lang", "skin.MyPack.Hero=Hero Knight\n", true);
    const spanish = parseLangFile("es_ES.lang", "skin.MyPack.Hero=Caballero\n", true);
    expect(getSkinDefaultName([spanish, english], "Hero", "MyPack")).toBe("Hero Knight");
    expect(getSkinDefaultName([spanish], "Hero", "MyPack")).toBe("Caballero");
  });

  it("passes over a missing archive entry silently and keeps the order of the others", async () => {
    const archive = await archiveOf({ "texts/fr_FR.lang": lang("Fr"), "texts/en_US.lang": lang("En") });
    const texts = await readTextFiles(archive, ["texts/en_US.lang", "texts/missing.lang", "texts/fr_FR.lang"], null, "/d/a.zip");
    expect(texts.map((t) => [t.packTextLanguage, t.packName])).toEqual([
      ["en_US.lang", "En"],
      ["fr_FR.lang", "Fr"],
    ]);
  });

  it("reads from a folder, logging a file that cannot be read and going on", async () => {
    const bridge = installFakeBridge();
    try {
      bridge.fs.writeFile("/Users/tester/Downloads/P/texts/en_US.lang", "\uFEFFpack.name=Bom\n");
      const errors = vi.spyOn(LogManager, "error");
      const texts = await readTextFiles(null, ["texts/gone.lang", "texts/en_US.lang"], null, "/Users/tester/Downloads/P");
      expect(texts).toEqual([{ packTextLanguage: "en_US.lang", packName: "Bom", packDescription: "", translations: [] }]);
      expect(errors.mock.calls[0][0]).toBe("[ERROR] [importer] [readTextFiles] → Error reading text file texts/gone.lang");
    } finally {
      bridge.uninstall();
    }
  });
});

describe("manifests", () => {
  const read = async (content: string, reader = extractBehaviorManifest) => reader(await archiveOf({ "m/manifest.json": content }), "m/manifest.json", U, "/d/a.zip");

  it("fills an empty uuid, name and description, and every module without a uuid with the same one", async () => {
    const result = await read(JSON.stringify({ format_version: 2, header: { uuid: "" }, modules: [{ type: "data" }, { type: "script" }] }));
    expect(result.header).toEqual({ uuid: U[0], name: "pack.name", description: "pack.description" });
    expect(result.modules.map((m) => m.uuid)).toEqual([U[1], U[1]]);
  });

  it.each([
    [1, 2],
    [2, 2],
    [3, 3],
    [undefined, 2],
  ])("keeps what the manifest gives, and gives a resource pack of format %s format %s", async (given, kept) => {
    const stored = JSON.parse(manifest("resources"));
    const archive = await archiveOf({ "m/manifest.json": JSON.stringify({ ...stored, format_version: given }) });
    const rp = await importResourcePack({ ...pack("m"), manifest: "m/manifest.json" }, { archive, prefix: null, sourcePath: "/d/a.zip" });
    expect(rp.response?.manifest.format_version).toBe(kept);
    expect(rp.response?.manifest.header.uuid).toBe(stored.header.uuid);
    expect(rp.response?.packName).toBe("m");
  });

  it("fills only the first module of a skin pack and never its description", async () => {
    const result = await read(JSON.stringify({ header: {}, modules: [{ type: "skin_pack" }, { type: "x" }] }), extractSkinPackManifest);
    expect(result.header).toEqual({ uuid: U[0], name: "pack.name" });
    expect(result.modules.map((m) => m.uuid)).toEqual([U[1], undefined]);
  });

  it.each([
    ["world", extractManifest, "world_template", "[importing] [extractManifest] → Error importing world pack manifest"],
    ["behaviour pack", extractBehaviorManifest, "data", "[importing] [extractBehaviorManifest] → Error importing behavior pack manifest"],
    ["resource pack", extractResourceManifest, "resources", "[importing] [extractResourceManifest] → Error importing resource pack manifest"],
  ] as const)("a %s manifest that is not JSON gives the default one, logged", async (_name, reader, moduleType, line) => {
    const errors = vi.spyOn(LogManager, "error");
    const result = await read("{not json", reader);
    expect(result.header).toMatchObject({ name: "pack.name", description: "pack.description", uuid: U[0], version: [1, 0, 0] });
    expect(result.modules).toEqual([{ type: moduleType, uuid: U[1], version: [1, 0, 0] }]);
    expect(errors.mock.calls[0][0]).toBe(line);
  });

  it("reads a manifest with comments, as the game does", async () => {
    const result = await read(
      '{\n  // made by hand\n  "format_version": 2, /* the header */ "header": { "name": "Mobs", "uuid": "' +
        U[0] +
        '" },\n  "modules": [{ "type": "data", "uuid": "' +
        U[1] +
        '" }]\n}',
    );
    expect(result.header).toMatchObject({ name: "Mobs", uuid: U[0] });
    expect(result.modules).toEqual([{ type: "data", uuid: U[1] }]);
  });

  it("gives a dynamic world's default manifest the random seed, last in its header", async () => {
    const result = await extractManifest(await archiveOf({}), "missing/manifest.json", U, "/d/a.zip", true);
    expect(Object.keys(result.header)).toEqual(["name", "description", "uuid", "version", "base_game_version", "lock_template_options", "allow_random_seed"]);
  });
});

function pack(folder: string, textFiles: string[] = []): AnalysedPackFolder {
  return { textFiles, langJson: "", path: folder, folderName: folder, packIcon: null, manifest: `${folder}/manifest.json` };
}

describe("the part's own archive", () => {
  const WORLD: FileTree = {
    "manifest.json": manifest("world_template"),
    "level.dat": "l",
    "db/CURRENT": "c",
    "texts/en_US.lang": lang("W"),
    "behavior_packs/B/manifest.json": manifest("data"),
    "resource_packs/R/manifest.json": manifest("resources"),
  };
  const paths = {
    textFiles: ["texts/en_US.lang"],
    manifest: "manifest.json",
    textJson: "",
    world_icon: null,
    world_behavior_packs_json: "",
    world_resource_packs_json: "",
    path: "",
  };

  it("names the source's entries the host extracts: a world without its packs, a dynamic world without its saved data", async () => {
    const archive = await archiveOf(WORLD, "/d/W.mcworld");
    const world = await importWorldPack(paths, { archive, prefix: null, sourcePath: "/d/W.mcworld" });
    expect(world.response?.file).toEqual({ archivePath: "/d/W.mcworld", entriesBelow: "", leftOut: ["resource_packs/", "behavior_packs/"] });
    expect(world.response?.texts[0].packName).toBe("W");
    expect(world.response?.importType).toBe("FILE");
    const dynamic = await importDynamicWorldPack(paths, { archive, prefix: null, sourcePath: "/d/W.mcworld" });
    expect(dynamic.response?.file).toEqual({ archivePath: "/d/W.mcworld", entriesBelow: "", leftOut: ["db/"] });
  });

  it("names a pack's folder as the entries' prefix, ending with a separator", async () => {
    const archive = await archiveOf({ "Content/resource_packs/A/manifest.json": "{}", "Content/resource_packs/A/x/y.png": "png", "Content/resource_packs/AB/z": "z" });
    expect(getPackFile(archive, "Content/resource_packs/A", [])).toEqual({ archivePath: "/d/a.zip", entriesBelow: "Content/resource_packs/A/", leftOut: [] });
  });

  it("builds no archive for a folder source", async () => {
    const bridge = installFakeBridge();
    try {
      for (const [name, content] of Object.entries(WORLD)) bridge.fs.writeFile(`/Users/tester/Downloads/W/${name}`, content);
      const result = await importBehaviorPack({ ...pack("behavior_packs/B"), path: "behavior_packs/B/" }, { archive: null, prefix: null, sourcePath: "/Users/tester/Downloads/W" });
      expect(result.response).toMatchObject({ file: null, importType: "FOLDER", folderName: "behavior_packs/B" });
    } finally {
      bridge.uninstall();
    }
  });
});

describe("names that stand in the manifest", () => {
  const header = (name: string, description = "pack.description") => ({ format_version: 2, header: { name, description, uuid: U[0] }, modules: [{ type: "data", uuid: U[1] }] });
  const readPack = async (files: FileTree) => {
    const archive = await archiveOf(files);
    const textFiles = Object.keys(files).filter((name) => name.endsWith(".lang"));
    return (await importBehaviorPack(pack("bp", textFiles), { archive, prefix: null, sourcePath: "/d/a.zip" })).response!;
  };
  const names = (part: { texts: PackText[] }) => part.texts.map((t) => [t.packTextLanguage, t.packName, t.packDescription]);

  it.each<[string, FileTree, string[][]]>([
    [
      "literals without language files become the English text",
      { "bp/manifest.json": JSON.stringify(header("Live", "Live Behaviors")) },
      [["en_US.lang", "Live", "Live Behaviors"]],
    ],
    [
      "literals fill only what the English file leaves empty",
      {
        "bp/manifest.json": JSON.stringify(header("Live", "Live Behaviors")),
        "bp/texts/en_US.lang": "pack.description=From the file\nentity.robot.name=Robot",
        "bp/texts/fr_FR.lang": "pack.name=Direct",
      },
      [
        ["en_US.lang", "Live", "From the file"],
        ["fr_FR.lang", "Direct", ""],
      ],
    ],
    [
      "a key of the language files reads from them",
      { "bp/manifest.json": JSON.stringify(header("mobs.title")), "bp/texts/en_US.lang": "mobs.title=Mobs", "bp/texts/es_ES.lang": "mobs.title=Monstruos" },
      [
        ["en_US.lang", "Mobs", ""],
        ["es_ES.lang", "Monstruos", ""],
      ],
    ],
    ["the default keys are no names", { "bp/manifest.json": JSON.stringify(header("pack.name")) }, []],
  ])("%s", async (_, files, expected) => {
    expect(names(await readPack(files))).toEqual(expected);
  });

  it("names a skin pack by its literal when its language files do not", async () => {
    const archive = await archiveOf({
      "manifest.json": JSON.stringify({ format_version: 2, header: { name: "Tutorial Skins", uuid: U[0] }, modules: [{ type: "skin_pack", uuid: U[1] }] }),
      "skins.json": JSON.stringify({ skins: [{ localization_name: "a", texture: "a.png" }], serialize_name: "S", localization_name: "S" }),
      "texts/en_US.lang": "skin.S.a=A",
    });
    const paths = { manifest: "manifest.json", skins_json: "skins.json", text_json: "", textFiles: ["texts/en_US.lang"], skinFiles: [] };
    const skins = (await importSkinPack(paths, { archive, prefix: null, sourcePath: "/d/s.mcpack" })).response!;
    expect(names(skins)).toEqual([["en_US.lang", "Tutorial Skins", ""]]);
  });
});

describe("the skin pack reader", () => {
  it("fails with a pack whose skins.json lists no skins", async () => {
    const archive = await archiveOf({ "Content/skin_pack/manifest.json": manifest("skin_pack"), "Content/skin_pack/skins.json": '{"skins":[]}' });
    const paths = { skinFiles: [], textFiles: [], manifest: "Content/skin_pack/manifest.json", text_json: "", skins_json: "Content/skin_pack/skins.json" };
    const errors = vi.spyOn(LogManager, "error");
    expect(await importSkinPack(paths, { archive, prefix: null, sourcePath: "/d/a.zip" })).toEqual({ response: null, error: true, error_message: "No skins found in pack" });
    expect(errors.mock.calls[0][0]).toBe("[ERROR] [importer] [importSkinPack] → Error importing skin pack | ");
  });
});

describe("re-rooting a recorded path", () => {
  it("looks the recorded path up first and puts the prefix back only when the source lacks it", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    const archive = await archiveOf({ "MyPack/Content/world_template/manifest.json": "{}", "Content/here.txt": "x" });
    expect(await unsanitizedPath("Content/here.txt", "/d/a.zip", "MyPack/", archive)).toBe("Content/here.txt");
    expect(consoleError).not.toHaveBeenCalled();
    expect(await unsanitizedPath("Content/world_template/manifest.json", "/d/a.zip", "MyPack/", archive)).toBe("MyPack/Content/world_template/manifest.json");
    expect(consoleError.mock.calls[0][0]).toBe("[ERROR] [unsanitizedPath] → Sanitized path does not include path to replace");
    expect(await unsanitizedPath("x", "/d/a.zip", null, archive)).toBe("x");
    expect(await unsanitizedPath("", "/d/a.zip", "MyPack/", archive)).toBe("MyPack/");
    expect(await unsanitizedPath("Content/world_template/", "/d/a.zip", "MyPack/", archive)).toBe("MyPack/Content/world_template/");
  });
});
