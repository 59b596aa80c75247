// Runs the analysis over generated archives in the browser, reading them in the archive worker.
import { analyzeSource, getImportTargetFolder, getPackFile, openImportArchive } from "@/import";
import { entryOrders, LAYOUT_CASES, zipOf, zipWithRawNames } from "@/import/fixtures/layouts";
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
      const archive = await openImportArchive(await zipOf(layout.files, order));
      const sourcePath = `/Users/tester/Downloads/${layout.source}`;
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

/** An archive whose raw entry names climb out: what the worker reports and what a part's archive keeps. */
async function hostileNames(names: string[]): Promise<{ listed: string[]; refused: string[]; packed: string[] }> {
  const archive = await openImportArchive(await zipWithRawNames({ "manifest.json": '{"header":{},"modules":[{"type":"resources"}]}' }, names));
  const { refused } = await analyzeSource({ names: archive.names, archive, sourcePath: "/d/Hostile.mcpack", isFolder: false });
  const pack = await getPackFile(archive, "", []);
  const packedArchive = await openImportArchive(new Uint8Array(await pack.arrayBuffer()));
  return { listed: [...archive.names], refused, packed: [...packedArchive.names] };
}

/** A broken archive is refused by the worker with the reader's error; the worker stays usable. */
async function brokenThenGood(): Promise<{ error: string; good: number }> {
  let error = "";
  try {
    await openImportArchive(new Uint8Array([0x52, 0x61, 0x72, 0x21, 0x1a, 0x07, 0x00, 9, 9, 9]));
  } catch (failure) {
    error = String(failure);
  }
  const good = await openImportArchive(await zipOf({ "a.txt": "a" }));
  return { error, good: good.names.length };
}

Object.assign(window, { importHarness: { layoutTable, hostileNames, brokenThenGood, hasWorker: typeof Worker !== "undefined" } });
