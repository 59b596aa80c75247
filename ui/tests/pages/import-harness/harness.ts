// Runs the analysis over generated archives in the browser, read by the page's archive reader.
import { analyzeSource, getImportTargetFolder, getPackFile, memorySource, openArchive } from "@/import";
import { writePsd } from "ag-psd";
import { FAKE_APP_DATA, installFakeBridge } from "@/host/fake-bridge";
import { entryOrders, LAYOUT_CASES, manifest, zipOf, zipWithRawNames, type FileTree } from "@/import/fixtures/layouts";
import { solidPng } from "@/import/fixtures/png";
import { createAppStore } from "@/app-store/app-store";
import { getPackTypeFromAnalysis } from "@/store/model/pack-type";
import type { Project } from "@/store/model/types";

interface Row {
  name: string;
  expected: { packType: string; target: string };
  got: { packType: string; target: string }[];
}

async function layoutTable(): Promise<Row[]> {
  const rows: Row[] = [];
  for (const layout of LAYOUT_CASES.filter((c) => c.kind === "archive")) {
    const row: Row = { name: layout.name, expected: { packType: layout.packType, target: layout.target }, got: [] };
    for (const order of entryOrders(Object.keys(layout.files))) {
      const sourcePath = `/Users/tester/Downloads/${layout.source}`;
      const archive = await openArchive(sourcePath, memorySource(await zipOf(layout.files, order)));
      const { packAnalysis, initialAnalyzeResult } = await analyzeSource({ names: archive.names, archive, sourcePath, isFolder: false });
      const packType = getPackTypeFromAnalysis(packAnalysis);
      const project = { packType, packAnalysis, initialAnalyzeResult, paths: { basePath: "", outPath: "", fileOrFolderPath: sourcePath } } as unknown as Project;
      row.got.push({ packType, target: getImportTargetFolder(project, "NORMAL", "extract") });
      archive.close();
    }
    rows.push(row);
  }
  return rows;
}

/** An archive whose raw entry names climb out: what the reader lists, what the analysis refuses, what a part keeps. */
async function hostileNames(names: string[]) {
  const archive = await openArchive("/d/Hostile.mcpack", memorySource(await zipWithRawNames({ "manifest.json": '{"header":{},"modules":[{"type":"resources"}]}' }, names)));
  const { refused } = await analyzeSource({ names: archive.names, archive, sourcePath: "/d/Hostile.mcpack", isFolder: false });
  return { listed: [...archive.names], refused: refused.map((entry) => entry.name), kept: getPackFile(archive, "", []) };
}

/** A file that is no ZIP archive is refused, saying why; the next archive reads as usual. */
async function brokenThenGood(): Promise<{ error: string; good: number }> {
  let error = "";
  try {
    await openArchive("/d/x.rar", memorySource(new Uint8Array([0x52, 0x61, 0x72, 0x21, 0x1a, 0x07, 0x00, 9, 9, 9])));
  } catch (failure) {
    error = String(failure);
  }
  const good = await openArchive("/d/a.zip", memorySource(await zipOf({ "a.txt": "a" })));
  return { error, good: good.names.length };
}

const PSD_PAINT = [200, 60, 40];

/** A Photoshop document of one painted layer (the composite is what the import keeps). */
function psdOf(width: number, height: number): Uint8Array {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d")!;
  context.fillStyle = `rgb(${PSD_PAINT.join(",")})`;
  context.fillRect(0, 0, width, height);
  return new Uint8Array(writePsd({ width, height, canvas, children: [{ name: "Layer", canvas }] }));
}

async function headOf(file: unknown): Promise<string> {
  const bytes = new Uint8Array(await (file as Blob).slice(0, 4).arrayBuffer());
  if (bytes[0] === 0xff && bytes[1] === 0xd8) return "jpeg";
  if (bytes[0] === 137 && bytes[1] === 80) return "png";
  return Array.from(bytes).join(",");
}

/**
 * A whole import of a generated submission in the page, as an archive or as a folder, on the host stand-in
 * whose extraction or copy lays the source's files into the target: what the art and skins became, and what
 * the saved project holds of them.
 */
async function importWithArts(folder = false) {
  const bridge = installFakeBridge({ sessionUuid: SESSION });
  try {
    bridge.fs.writeFile(`${FAKE_APP_DATA}/Sessions/${SESSION}/session.json`, JSON.stringify({ uuid: SESSION }));
    const store = createAppStore();
    await store.getState().loadSession();
    const skin = solidPng(64, 64, [120, 80, 40]);
    const files: FileTree = {
      "Content/skin_pack/manifest.json": manifest("skin_pack"),
      "Content/skin_pack/skins.json": JSON.stringify({
        skins: [
          { localization_name: "Hero", geometry: "geometry.humanoid.custom", texture: "hero.png", type: "free" },
          { localization_name: "Scout", geometry: "geometry.humanoid.customSlim", texture: "scout.png", type: "paid" },
          { localization_name: "Ghost", geometry: "geometry.humanoid.custom", texture: "missing.png", type: "free" },
          { localization_name: "Escapee", geometry: "geometry.humanoid.custom", texture: "../../secret.png", type: "free" },
          { localization_name: "Plain", texture: "plain.png", type: "free" },
        ],
        serialize_name: "GenSkins",
        localization_name: "GenSkins",
      }),
      "Content/skin_pack/hero.png": skin,
      "Content/skin_pack/scout.png": skin,
      "Content/skin_pack/plain.png": solidPng(128, 128, [10, 200, 10]),
      "Content/skin_pack/texts/en_US.lang": "skinpack.GenSkins=Gen Skins\nskin.GenSkins.Hero=Hero Knight\n",
      "Content/resource_packs/TP/manifest.json": manifest("resources"),
      "Content/resource_packs/TP/pack_icon.png": solidPng(8, 8),
      "Marketing Art/Gen_MarketingKeyArt.psd": psdOf(64, 36),
      "Store Art/Gen_packicon_0.jpg": solidPng(16, 16),
      "Store Art/Gen_Thumbnail_0.jpg": solidPng(16, 9),
    };
    const source = folder ? "/Users/tester/Downloads/Gen" : "/Users/tester/Downloads/Gen.zip";
    const layInto = (target: unknown) => {
      for (const [name, content] of Object.entries(files)) bridge.fs.writeFile(`${target}/${name}`, content);
      return true;
    };
    if (folder) layInto(source);
    else bridge.fs.writeFile(source, await zipOf(files));
    bridge.handle("decompress_zip_file", (args) => layInto(args.fileTargetPath));
    bridge.handle("copy_folder_command", (args) => layInto(args.targetPath));
    bridge.dialogAnswers.open = source;
    await store.getState().openFileOrFolder("NORMAL", folder);
    const result = await store.getState().importPack("NORMAL");
    const project = store.getState().project!;
    // What a climbing texture would reach, had it been followed.
    const secret = `${project.paths.basePath}/secret.png`;
    const { arts, skinPack } = project;
    const saved = JSON.parse(bridge.fs.readText(`${FAKE_APP_DATA}/Projects/${project.uuid}/project.json`)) as Project;
    return {
      error: result.error,
      keyArt: {
        local: arts.keyArt?.local_path?.endsWith("/out/Marketing Art/Gen_MarketingKeyArt.jpg"),
        form: await headOf(arts.keyArt?.file),
        type: (arts.keyArt?.file as File)?.type,
      },
      packIcon: await headOf(arts.packIcon?.file),
      thumbnail: await headOf(arts.thumbnail?.file),
      textureIcon: await headOf(arts.textureIcon?.file),
      skins: skinPack?.skinList.map((s) => ({ name: s.name, model: s.model, price: s.price, file_name: s.file_name, url: s.url_blob_path.slice(0, 5) })),
      savedSkins: saved.skinPack?.skinList.map((s) => s.name),
      savedKeyArt: saved.arts.keyArt?.local_path?.endsWith(".jpg"),
      skinResolution: skinPack?.skinResolution,
      editorSkin: store.getState().skin?.name,
      skinErrors: store.getState().outputLogs.filter((l) => l.message.includes("[skin] [fixArts]")).length,
      secretRead: bridge.calls.some((c) => String((c.args as { path?: string }).path ?? "").endsWith("secret.png") || (c.args as { path?: string }).path === secret),
    };
  } finally {
    bridge.uninstall();
  }
}

const SESSION = "0b9f5a52-2d8e-4f4b-9a51-8d1e3f6c7a20";

Object.assign(window, { importHarness: { layoutTable, hostileNames, brokenThenGood, importWithArts } });
