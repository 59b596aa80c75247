// A packaging run on the fake host bridge, for the writers' tests.
import { installFakeBridge, FAKE_APP_DATA, type FakeBridge } from "@/host/fake-bridge";
import type { Project } from "@/store/model";
import type { PackagingLog, WriterRun } from "./run-context";
import { UuidPool } from "./uuids";
import { WorkTree } from "./work-tree";

export const PROJECT_UUID = "3f2c6d2e-8a41-4c55-9d0e-7b1a2c3d4e5f";
export const OUT = `${FAKE_APP_DATA}/Projects/${PROJECT_UUID}/out`;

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
    tree: () => bridge.fs.paths().filter((p) => p.startsWith(`${OUT}/`)).map((p) => p.slice(OUT.length + 1)),
  };
}

/** An image or archive held in memory, as the import and the art slots keep them. */
export const memoryFile = (name: string, content = name) => new File([content], name);
