import { readFileSync } from "node:fs";
import path from "node:path";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { FAKE_DOWNLOADS, type FakeBridge } from "@/host/fake-bridge";
import { configureUuidService } from "@/store/uuid-service";
import { LAYOUT_CASES, lang, manifest, pack, withBackslashes, zipOf, type ExpectedParts, type FileTree } from "@/import/fixtures/layouts";
import { solidPng } from "@/import/fixtures/png";
import { startLoopbackServer } from "@/tests/support/loopback-server.mjs";
import { ImportStatus } from "./import-state";
import {
  HAVE_SHARED_FIXTURES,
  importThrough,
  partNames,
  placeSample,
  placeSource,
  SHARED_FIXTURES,
  SHARED_FIXTURES_ABSENT,
  startImportStore,
  stopImportStore,
  workTreeCall,
  type Store,
} from "./import-test-support";
import { useStepsStore } from "@/store/steps-store";
import { APP_DATA, projectJsonPath, SESSION_UUID } from "@/tests/store/test-support";
import { extractedFiles } from "@/packaging/writer-test-support";
import type { KeptArchive, Project } from "@/store/model/types";

let bridge: FakeBridge;
let store: Store;

beforeEach(async () => {
  ({ bridge, store } = await startImportStore());
});
afterEach(() => stopImportStore(bridge));

const out = (uuid: string, relative = "") => `${APP_DATA}/Projects/${uuid}/out${relative ? `/${relative.replace(/\/$/, "")}` : ""}`;
const toastsWith = (id: string) => toast.getHistory().filter((t) => t.id === id);

describe("every generated layout, as an archive and as a folder", () => {
  it.each(LAYOUT_CASES.map((layout) => [layout.name, layout] as const))("%s", async (_name, layout) => {
    const sourcePath = await placeSource(bridge, layout.source, layout.kind, layout.files);
    const { opened, result } = await importThrough(store, bridge, sourcePath, layout.kind === "folder");
    expect(opened).toBe(true);
    expect(result?.error).toBeNull();
    // The file picker filters by the pack extensions; a folder picker with a file filter would hide the folders.
    const [picker] = bridge.callsTo("plugin:dialog|open");
    const { options } = picker.args as { options: { directory: boolean; filters?: { name: string; extensions: string[] }[] } };
    expect(options.directory).toBe(layout.kind === "folder");
    expect(options.filters?.map((filter) => filter.name)).toEqual(layout.kind === "folder" ? undefined : ["Minecraft Pack"]);
    // The picker offers every kind of file that the import takes, this one among them.
    const extension = layout.source.split(".").pop()!;
    if (layout.kind === "archive") expect(options.filters![0].extensions).toContain(extension);
    const project = store.getState().project!;
    expect(project.packType).toBe(layout.packType);
    expect(partNames(project)).toEqual(layout.parts);
    // Every pack has a folder of its own: none is the kind folder itself.
    const packs = [project.worldPack, project.dynamicWorldPack, project.addonPack].flatMap((holder) => [holder?.behaviorPack, holder?.resourcePack]);
    for (const part of packs) if (part) expect(part.folderName?.replace(/\/$/, ""), "folder name").toBeTruthy();
    expect(project.creationType).toBe("import");
    const call = workTreeCall(bridge)!;
    expect(call.command).toBe(layout.command);
    const source = layout.kind === "folder" ? "sourcePath" : "filePath";
    // The host's folder copy rewrites single names: content inside a top folder is copied from that folder.
    const copied = layout.kind === "folder" && layout.copiedFrom;
    expect(call.args[source]).toBe(copied ? `${sourcePath}/${layout.copiedFrom}` : sourcePath);
    if (copied) expect(call.args.pathToReplace).toBeNull();
    expect(call.args[layout.kind === "folder" ? "targetPath" : "fileTargetPath"]).toBe(out(project.uuid, layout.target));
    if (layout.kind === "archive") expect(call.args.deleteFile).toBe(false);
    expect(store.getState().importState).toMatchObject({ importing: false, fileLoaded: true });
    expect(store.getState().importedOrEditedProject).toBe(true);
    // The project is saved with its analysis, and the archive's parts name their entries of the host's
    // copy of the archive in the project folder, saved with it.
    const saved = JSON.parse(bridge.fs.readText(projectJsonPath(project.uuid)));
    expect(saved.packAnalysis.fileOrFolderPath).toBe(sourcePath);
    // Parts read from an archive keep what lies beside their manifest (or level.dat).
    const packParts = [project.worldPack, project.dynamicWorldPack, project.addonPack].flatMap((holder) => Object.values(holder ?? {}));
    const keeping = [...packParts, ...(project.texturePack ? [project.texturePack] : [])];
    for (const part of keeping) {
      if (layout.kind === "folder") expect(part.file).toBeNull();
      else {
        const kept = part.file as KeptArchive;
        expect(kept.archivePath.startsWith(`${APP_DATA}/Projects/${project.uuid}/kept-archives/`)).toBe(true);
        expect(bridge.fs.readBytes(kept.archivePath)).toEqual(bridge.fs.readBytes(sourcePath));
        const entries = Object.keys(await extractedFiles(bridge.fs.readBytes(kept.archivePath), { ...kept, pathToReplace: kept.entriesBelow }));
        expect(entries.includes("manifest.json") || entries.includes("level.dat")).toBe(true);
      }
    }
    if (layout.kind === "archive" && keeping.length > 0) expect(JSON.stringify(saved)).toContain('"archivePath"');
  });
});

interface SampleCase {
  sample: string;
  folder: boolean;
  packType: string;
  parts: ExpectedParts;
  target: string;
  command: string;
  renaming?: Record<string, unknown>;
}

const SAMPLES: SampleCase[] = [
  {
    sample: "samples/SampleParkourWorld.mcworld",
    folder: false,
    packType: "world",
    parts: { world: "SampleParkourWorld" },
    target: "Content/world_template/",
    command: "decompress_zip_file",
  },
  {
    sample: "samples/mclive2022.mcaddon",
    folder: false,
    packType: "add_on",
    parts: { addonBehaviorPack: "Minecraft Live", addonResourcePack: "Minecraft Live" },
    target: "Content/",
    command: "decompress_addon_zip_file",
    renaming: { bpFolderName: "MCLive2022BP", rpFolderName: "MCLive2022RP" },
  },
  {
    sample: "samples/ParticlesExamples1.19.mcpack",
    folder: false,
    packType: "texture",
    parts: { texturePack: "Particle System Examples 1.19" },
    target: "Content/resource_packs/ParticlesExamples1.19/",
    command: "decompress_zip_file",
  },
  { sample: "samples/skins.mcpack", folder: false, packType: "skin", parts: { skinPack: "Tutorial Skin Pack" }, target: "Content/skin_pack/", command: "decompress_zip_file" },
  {
    sample: "creator-tools/sample_skins_good",
    folder: true,
    packType: "skin",
    parts: { skinPack: "Sample Skin Pack" },
    target: "Content/skin_pack/",
    command: "copy_folder_command",
  },
  {
    sample: "creator-tools/sample_skins_errors",
    folder: true,
    packType: "skin",
    parts: { skinPack: "Sample Skin Pack" },
    target: "Content/skin_pack/",
    command: "copy_folder_command",
  },
  {
    sample: "creator-tools/aop_mobwt",
    folder: true,
    packType: "world",
    parts: { world: "More Mob World Zoo", worldBehaviorPack: "More Mob World Behaviors", worldResourcePack: "More Mob World Resources" },
    target: "Content/world_template/",
    command: "copy_folder_command",
  },
  {
    sample: "creator-tools/aop_mobsbp",
    folder: true,
    packType: "add_on",
    parts: { addonBehaviorPack: "Add-on Pack More Mobs Behaviors" },
    target: "Content/behavior_packs/aop_mobsbp/",
    command: "copy_folder_command",
  },
  {
    sample: "creator-tools/aop_mobsrp",
    folder: true,
    packType: "texture",
    parts: { texturePack: "Add-on Pack More Mobs Resources" },
    target: "Content/resource_packs/aop_mobsrp/",
    command: "copy_folder_command",
  },
];

describe.skipIf(!HAVE_SHARED_FIXTURES)(`the real samples${HAVE_SHARED_FIXTURES ? "" : ` (${SHARED_FIXTURES_ABSENT})`}`, () => {
  it.each(SAMPLES.map((sample) => [sample.sample, sample] as const))("%s", async (_name, sample) => {
    const sourcePath = placeSample(bridge, sample.sample);
    const { opened, result } = await importThrough(store, bridge, sourcePath, sample.folder);
    expect(opened).toBe(true);
    expect(result?.error).toBeNull();
    const project = store.getState().project!;
    expect(project.packType).toBe(sample.packType);
    const names = partNames(project);
    for (const [part, name] of Object.entries(sample.parts)) {
      expect(names).toHaveProperty(part);
      if (name !== undefined) expect(names[part as keyof ExpectedParts]).toBe(name);
    }
    expect(Object.keys(names).sort()).toEqual(Object.keys(sample.parts).sort());
    const call = workTreeCall(bridge)!;
    expect(call.command).toBe(sample.command);
    expect(call.args[sample.folder ? "targetPath" : "fileTargetPath"]).toBe(out(project.uuid, sample.target));
    if (sample.renaming) expect(call.args).toMatchObject(sample.renaming);
  });
});

describe("a run", () => {
  const WORLD: FileTree = {
    "Content/world_template/manifest.json": manifest("world_template"),
    "Content/world_template/level.dat": "l",
    "Content/world_template/texts/en_US.lang": lang("Run World"),
    "Content/world_template/world_icon.jpeg": solidPng(2, 2),
    "Marketing Art/R_MarketingKeyArt.jpg": solidPng(2, 2),
    "Store Art/R_packicon_0.jpg": solidPng(2, 2),
  };

  it("without an open project makes one with its folders before the extraction and steps to the art", async () => {
    const sourcePath = await placeSource(bridge, "Run.zip", "archive", WORLD);
    // The host's part: a submission at the top of the archive lands unchanged in "out".
    bridge.handle("decompress_zip_file", (args) => {
      for (const [name, content] of Object.entries(WORLD)) bridge.fs.writeFile(`${args.fileTargetPath}/${name}`, content);
      return true;
    });
    await importThrough(store, bridge, sourcePath, false);
    const project = store.getState().project!;
    expect(project.uuid).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-/);
    expect(project.paths).toEqual({ basePath: `${APP_DATA}/Projects/${project.uuid}`, outPath: out(project.uuid), fileOrFolderPath: sourcePath });
    const mkdirs = bridge.calls.filter((c) => c.command === "plugin:fs|mkdir" && (c.args as { path: string }).path.includes("/Projects/"));
    expect(mkdirs.slice(0, 2).map((c) => (c.args as { path: string }).path)).toEqual([project.paths.basePath, project.paths.outPath]);
    expect(bridge.calls.indexOf(mkdirs[1])).toBeLessThan(bridge.commands().indexOf("decompress_zip_file"));
    expect(useStepsStore.getState().currentStep).toBe(1);
    // The art is loaded back from the work tree.
    const keyArt = `${out(project.uuid)}/Marketing Art/R_MarketingKeyArt.jpg`;
    expect(project.arts.keyArt).toMatchObject({ path: "Marketing Art/R_MarketingKeyArt.jpg", local_path: keyArt, virtual_path: `asset://localhost/${encodeURIComponent(keyArt)}` });
    expect(project.arts.keyArt?.file).toBeInstanceOf(File);
    expect(project.arts.worldIcon).toMatchObject({ path: "Content/world_template/world_icon.jpeg", local_path: `${out(project.uuid)}/Content/world_template/world_icon.jpeg` });
    expect(toastsWith("unzipping-file").length).toBeGreaterThan(0);
  });

  it("writes the project and the session once, after the work tree is filled", async () => {
    const sourcePath = await placeSource(bridge, "Run.zip", "archive", WORLD);
    bridge.handle("decompress_zip_file", (args) => {
      for (const [name, content] of Object.entries(WORLD)) bridge.fs.writeFile(`${args.fileTargetPath}/${name}`, content);
      return true;
    });
    bridge.calls.length = 0;
    await importThrough(store, bridge, sourcePath, false);
    const written = bridge.calls
      .filter((call) => call.command === "plugin:fs|write_file" || call.command === "plugin:fs|write_text_file")
      .map((call) =>
        decodeURIComponent(call.headers.path ?? "")
          .split("/")
          .pop(),
      )
      .filter((name) => name === "project.json" || name === "session.json");
    expect(written.sort()).toEqual(["project.json", "session.json"]);
    const extraction = bridge.commands().indexOf("decompress_zip_file");
    const firstSave = bridge.calls.findIndex((call) => decodeURIComponent(call.headers.path ?? "").endsWith("project.json"));
    expect(firstSave).toBeGreaterThan(extraction);
    expect(JSON.parse(bridge.fs.readText(`${store.getState().project!.paths.basePath}/project.json`)).arts.keyArt.path).toBe("Marketing Art/R_MarketingKeyArt.jpg");
  });

  it("into an open project keeps its identity and folders and takes the new source", async () => {
    const first = await placeSource(bridge, "First.mcpack", "archive", { "manifest.json": manifest("resources"), "texts/en_US.lang": lang("Tex") });
    await importThrough(store, bridge, first, false);
    const open = store.getState().project!;
    store.getState().resetImport();
    const second = await placeSource(bridge, "Run.zip", "archive", WORLD);
    await new Promise((resolve) => setTimeout(resolve, 5));
    await importThrough(store, bridge, second, false);
    const merged = store.getState().project!;
    expect(merged.uuid).toBe(open.uuid);
    expect(merged.dateCreated).toBe(open.dateCreated);
    expect(merged.dateUpdated).toBeGreaterThan(open.dateUpdated);
    expect(merged.paths).toEqual({ ...open.paths, fileOrFolderPath: second });
    expect(merged.packType).toBe("world_texture");
    expect(merged.creationType).toBe("migration");
  });

  it("with the arts switch off leaves the source's art out of a new project but keeps its icons", async () => {
    const sourcePath = await placeSource(bridge, "Run.zip", "archive", WORLD);
    bridge.dialogAnswers.open = sourcePath;
    await store.getState().openFileOrFolder("NORMAL", false);
    expect(store.getState().importState.importFlags.arts).toBe(true);
    store.getState().setImportFlag("arts", false);
    await store.getState().importPack("NORMAL");
    const { arts } = store.getState().project!;
    expect([arts.keyArt, arts.packIcon, arts.panorama, arts.thumbnail, arts.partnerArt]).toEqual([null, null, null, null, null]);
    expect([arts.marketingArts, arts.storeArts]).toEqual([[], []]);
    expect(arts.worldIcon?.path).toBe("Content/world_template/world_icon.jpeg");
  });

  it("marks marketing screenshots 0 to 9 as favourites and sorts them by number", async () => {
    const shots = Object.fromEntries([12, 3, 0, 10, 9].map((n) => [`Marketing Art/S_MarketingScreenshot_${n}.jpg`, "x"]));
    const sourcePath = await placeSource(bridge, "Shots.zip", "archive", { ...WORLD, ...shots });
    await importThrough(store, bridge, sourcePath, false);
    const marketing = store.getState().project!.arts.marketingArts;
    expect(marketing.map((art) => [art.path.match(/_(\d+)\./)![1], art.favorite])).toEqual([
      ["0", true],
      ["3", true],
      ["9", true],
      ["10", false],
      ["12", false],
    ]);
  });

  it("of kind ADDON places a texture pack as the add-on's resource pack, with its icon", async () => {
    const sourcePath = await placeSource(bridge, "Tex.mcpack", "archive", {
      "manifest.json": manifest("resources"),
      "pack_icon.png": solidPng(2, 2),
      "texts/en_US.lang": lang("Addon RP"),
    });
    const { result } = await importThrough(store, bridge, sourcePath, false, "ADDON");
    expect(result?.error).toBeNull();
    const project = store.getState().project!;
    expect(project.addonPack?.resourcePack?.texts[0].packName).toBe("Addon RP");
    expect(project.arts.resourcePackIcon?.path).toBe("Content/resource_packs/Tex/pack_icon.png");
    expect(project.arts.textureIcon).toBeNull();
    expect(store.getState().importState.importStatus).toMatchObject({ addonPack: ImportStatus.IMPORTED, worldResourcePack: ImportStatus.IMPORTED });
  });

  const BESIDE_WORLD = LAYOUT_CASES.find((layout) => layout.source === "WorldTexture.zip")!;
  it.each([
    ["a texture pack", "Tex.mcpack", { "manifest.json": manifest("resources"), "texts/en_US.lang": lang("World RP") }, "World RP", "Content/world_template/resource_packs/Tex/"],
    // The world beside the texture pack stays out: it would replace the open one.
    ["the texture pack beside a world", BESIDE_WORLD.source, BESIDE_WORLD.files, BESIDE_WORLD.parts.texturePack, null],
  ])("of kind WORLD places %s into the open world as its resource pack", async (_what, name, files, packName, target) => {
    await importThrough(store, bridge, await placeSource(bridge, "Run.zip", "archive", WORLD), false);
    store.getState().resetImport();
    const { result } = await importThrough(store, bridge, await placeSource(bridge, name, "archive", files), false, "WORLD");
    expect(result?.error).toBeNull();
    const project = store.getState().project!;
    expect(project.packType).toBe("world");
    expect(project.worldPack?.world?.texts[0].packName).toBe("Run World");
    expect(project.worldPack?.resourcePack?.texts[0].packName).toBe(packName);
    expect(project.texturePack).toBeNull();
    if (target) expect(workTreeCall(bridge)!.args.fileTargetPath).toBe(out(project.uuid, target));
  });
});

describe("the UUID service during an import", () => {
  it("gives the project its identifier and the manifests theirs when it answers", async () => {
    const service = ["0e0c6a70-1d2c-11ef-8000-000000000001", "0e0c6a70-1d2c-11ef-8000-000000000002", "0e0c6a70-1d2c-11ef-8000-000000000003"];
    let next = 0;
    const server = await startLoopbackServer((request, response) => {
      const count = Number(request.url?.split("/").pop());
      response.end(Array.from({ length: count }, () => service[next++ % service.length]).join("\n"));
    });
    configureUuidService(server.url);
    try {
      const sourcePath = await placeSource(bridge, "NoIds.mcpack", "archive", { "manifest.json": manifest("resources", { uuid: false }), "texts/en_US.lang": lang("T") });
      await importThrough(store, bridge, sourcePath, false);
      const project = store.getState().project!;
      expect(service).toContain(project.uuid);
      expect(service).toContain(project.texturePack?.manifest.header.uuid);
    } finally {
      await server.close();
    }
  });

  it("off or failing, still gives a local random project identifier and local manifest UUIDs", async () => {
    configureUuidService("http://127.0.0.1:9", 300);
    const sourcePath = await placeSource(bridge, "NoIds.mcpack", "archive", { "manifest.json": manifest("resources", { uuid: false }), "texts/en_US.lang": lang("T") });
    await importThrough(store, bridge, sourcePath, false);
    const project = store.getState().project!;
    expect(project.uuid).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    const { header, modules } = project.texturePack!.manifest;
    expect(header.uuid).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-/);
    expect(modules[0].uuid).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-/);
    expect(modules[0].uuid).not.toBe(header.uuid);
  });
});

// Content as creators share it: packs zipped again inside an add-on, and archives whose names use "\".
const UNPACKED = `${APP_DATA}/Sessions/${SESSION_UUID}/unpacked-archives/`;
const errorToasts = () =>
  toast
    .getHistory()
    .filter((t) => t.id === "import-source-error")
    .map((t) => ("title" in t ? t.title : ""));
const keptArchives = (project: Project) => [project.addonPack?.behaviorPack?.file, project.addonPack?.resourcePack?.file] as KeptArchive[];

describe("an add-on holding its packs zipped again", () => {
  const addon = async (): Promise<FileTree> => ({
    "Nested BP.mcpack": await zipOf(pack("", "data", "Nested BP")),
    "Nested RP.mcpack": await zipOf(pack("", "resources", "Nested RP")),
  });

  it("reads each nested pack as the folder named after it, from the archive the host writes for the import", async () => {
    const sourcePath = await placeSource(bridge, "Nested.mcaddon", "archive", await addon());
    const { opened, result } = await importThrough(store, bridge, sourcePath, false);
    expect(opened).toBe(true);
    expect(result?.error).toBeNull();
    const project = store.getState().project!;
    expect(project.packType).toBe("add_on");
    expect(partNames(project)).toEqual({ addonBehaviorPack: "Nested BP", addonResourcePack: "Nested RP" });
    expect(project.packAnalysis?.fileOrFolderPath).toBe(sourcePath);
    // The host unpacked the nested packs next to the session; the extraction and the kept copy read that archive.
    const [unpacking] = bridge.callsTo("unpack_nested_archives").map((c) => c.args as { filePath: string; targetPath: string });
    const unpacked = unpacking.targetPath;
    expect(unpacking.filePath).toBe(sourcePath);
    expect(unpacked.startsWith(UNPACKED)).toBe(true);
    const call = workTreeCall(bridge)!;
    expect(call).toMatchObject({ command: "decompress_addon_zip_file", args: { filePath: unpacked, bpFolderName: "Nested BP", rpFolderName: "Nested RP" } });
    expect(bridge.callsTo("keep_archive_copy").map((c) => (c.args as { filePath: string }).filePath)).toEqual([unpacked]);
    for (const kept of keptArchives(project)) expect(bridge.fs.readBytes(kept.archivePath)).toEqual(bridge.fs.readBytes(unpacked));
    expect(keptArchives(project).map((kept) => kept.entriesBelow)).toEqual(["Nested BP/", "Nested RP/"]);
    // Once the import is over, the unpacked archive goes; the project's copy stays.
    store.getState().resetImport();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(bridge.fs.exists(unpacked)).toBe(false);
    expect(bridge.fs.exists(keptArchives(project)[0].archivePath)).toBe(true);
  });

  it("names a nested entry that is no readable archive, in every language, and leaves the store as it was", async () => {
    const sourcePath = await placeSource(bridge, "Broken.mcaddon", "archive", { ...(await addon()), "Broken RP.mcpack": "only text" });
    const expected = { en: "The archive holds “Broken RP.mcpack”, which is not a ZIP archive that can be read.", es: "«Broken RP.mcpack»", fr: "« Broken RP.mcpack »" };
    for (const [language, text] of Object.entries(expected)) {
      await store.getState().changeLanguage(language, false);
      const { opened } = await importThrough(store, bridge, sourcePath, false);
      expect(opened).toBe(false);
      expect(errorToasts().at(-1)).toContain(text);
      expect(store.getState().project).toBeNull();
      expect(store.getState().importedZipFile).toBeNull();
    }
    expect(bridge.fs.list(UNPACKED.slice(0, -1))).toEqual([]);
  });
});

/** What an import gives that its source's name and place do not change. */
function importedShape(project: Project) {
  const { uuid: _uuid, dateCreated: _created, dateUpdated: _updated, paths: _paths, ...rest } = project;
  const text = JSON.stringify(rest, (key, value) => (["fileOrFolderPath", "archivePath", "uuid"].includes(key) ? undefined : value));
  return JSON.parse(text.replaceAll(project.uuid, "<project>"));
}

describe('an archive whose names use "\\" between segments imports as its "/" twin', () => {
  const generated = async () => zipOf({ ...pack("Addon/MyBP/", "data", "Twin BP"), ...pack("Addon/MyRP/", "resources", "Twin RP") });
  const cases: [string, () => Promise<Uint8Array> | Uint8Array, boolean][] = [
    ["a generated add-on in a top folder", generated, false],
    [
      `the sample add-on${HAVE_SHARED_FIXTURES ? "" : ` (${SHARED_FIXTURES_ABSENT})`}`,
      () => new Uint8Array(readFileSync(path.join(SHARED_FIXTURES, "samples/mclive2022.mcaddon"))),
      !HAVE_SHARED_FIXTURES,
    ],
  ];

  it.for(cases)("%s", async ([, make, absent], { skip }) => {
    if (absent) skip();
    const slashes = await make();
    const results = [];
    for (const [folder, bytes] of [
      ["slash", slashes],
      ["backslash", await withBackslashes(slashes)],
    ] as const) {
      const sourcePath = `${FAKE_DOWNLOADS}/${folder}/Twin.mcaddon`;
      bridge.fs.writeFile(sourcePath, bytes);
      const { result } = await importThrough(store, bridge, sourcePath, false);
      expect(result?.error).toBeNull();
      const project = store.getState().project!;
      const { filePath: _filePath, fileTargetPath, ...call } = workTreeCall(bridge)!.args;
      results.push({ project: importedShape(project), call, target: String(fileTargetPath).replace(project.uuid, "") });
      store.getState().resetImport();
      await store.getState().createProject(null);
    }
    expect(results[0].project.packType).toBe("add_on");
    expect(Object.keys(results[0].project.addonPack)).toEqual(["behaviorPack", "resourcePack"]);
    expect(results[1]).toEqual(results[0]);
  });
});
