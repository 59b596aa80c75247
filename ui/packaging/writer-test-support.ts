// A packaging run on the fake host bridge, for the writers' tests.
import JSZip from "jszip";
import { installFakeBridge, FAKE_APP_DATA, type FakeBridge } from "@/host/fake-bridge";
import { leavesItsFolder } from "@/import/entry-names";
import type { KeptArchive, Project } from "@/store/model";
import type { PackagingLog, WriterRun } from "./run-context";
import { UuidPool } from "./uuids";
import { WorkTree } from "./work-tree";

export const PROJECT_UUID = "3f2c6d2e-8a41-4c55-9d0e-7b1a2c3d4e5f";
export const OUT = `${FAKE_APP_DATA}/Projects/${PROJECT_UUID}/out`;
/** Where an import keeps its copies of imported archives. */
export const KEPT_ARCHIVES = `${FAKE_APP_DATA}/Projects/${PROJECT_UUID}/kept-archives`;

export interface LoggedLine {
  level: "info" | "error" | "warn";
  message: string;
}

export interface TestRun {
  run: WriterRun;
  bridge: FakeBridge;
  lines: LoggedLine[];
  errorFlag: () => boolean;
  /** The text of a file of the work tree, by its path inside "out". */
  read: (relative: string) => string;
  /** The paths inside "out", sorted. */
  tree: () => string[];
}

export function uuidService(...answers: string[]) {
  return async (count: number) => answers.splice(0, count);
}

export async function testRun(project: Project, options: { forced?: boolean; uuids?: (n: number) => Promise<string[]> } = {}): Promise<TestRun> {
  const bridge = installFakeBridge();
  bridge.fs.mkdir(OUT);
  const lines: LoggedLine[] = [];
  const record = (level: LoggedLine["level"]) => (message: string) => void lines.push({ level, message });
  const log: PackagingLog = { info: record("info"), error: record("error"), warn: record("warn") };
  let flag = false;
  const run: WriterRun = {
    project,
    forced: options.forced ?? false,
    log,
    setPackagingError: (value) => (flag = value),
    uuids: new UuidPool(options.uuids ?? (async () => ["", ""])),
    workTree: await WorkTree.of(project.uuid),
    problems: [],
    background: [],
  };
  return {
    run,
    bridge,
    lines,
    errorFlag: () => flag,
    read: (relative) => bridge.fs.readText(`${OUT}/${relative}`),
    tree: () =>
      bridge.fs
        .paths()
        .filter((p) => p.startsWith(`${OUT}/`))
        .map((p) => p.slice(OUT.length + 1)),
  };
}

/** An image or archive held in memory, as the import and the art slots keep them. */
export const memoryFile = (name: string, content: BlobPart = name) => new File([content], name);

/** Bytes that read as a JPEG (its first bytes), for a file that goes out under a JPEG name unchanged. */
export const jpegBytes = (text: string) => new Uint8Array([0xff, 0xd8, 0xff, 0xe0, ...new TextEncoder().encode(text)]);

/** A kept archive as an import leaves it: the entries of an archive of the project folder. */
export const keptArchive = (archivePath: string, entriesBelow = "", leftOut: string[] = []): KeptArchive => ({ archivePath, entriesBelow, leftOut });

/**
 * The files the host's extraction writes for these arguments: the file entries whose names begin with
 * `entriesBelow` and hold no `leftOut` text, named without `pathToReplace`, none leading outside.
 */
export async function extractedFiles(bytes: Uint8Array, args: Record<string, unknown>): Promise<Record<string, Uint8Array>> {
  const below = typeof args.entriesBelow === "string" ? args.entriesBelow : "";
  const leftOut = Array.isArray(args.leftOut) ? (args.leftOut as string[]) : [];
  const prefix = typeof args.pathToReplace === "string" ? args.pathToReplace : "";
  const files: Record<string, Uint8Array> = {};
  for (const entry of Object.values((await JSZip.loadAsync(bytes)).files)) {
    const name = entry.unsafeOriginalName ?? entry.name;
    if (entry.dir || !name.startsWith(below) || leftOut.some((text) => name.includes(text))) continue;
    const inner = name.startsWith(prefix) ? name.slice(prefix.length) : name;
    // The host writes nothing outside the target folder.
    if (!leavesItsFolder(inner)) files[inner] = await entry.async("uint8array");
  }
  return files;
}

/** Has the fake host extract archives of its file system as the host's extraction does. */
export function extractLikeTheHost(bridge: FakeBridge): void {
  bridge.handle("decompress_zip_file", async (args) => {
    const files = await extractedFiles(bridge.fs.readBytes(String(args.filePath)), args);
    for (const [name, bytes] of Object.entries(files)) bridge.fs.writeFile(`${args.fileTargetPath}${name}`, bytes);
    if (args.deleteFile) bridge.fs.remove(String(args.filePath));
    return true;
  });
}
