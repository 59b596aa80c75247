// What every pack writer of one packaging run shares.
import type { Project } from "@/store/model";
import type { UuidPool } from "./uuids";
import type { WorkTree } from "./work-tree";

export interface PackagingLog {
  info: (message: string, ...values: unknown[]) => void;
  error: (message: string, ...values: unknown[]) => void;
  warn: (message: string, ...values: unknown[]) => void;
}

/** A step's failure that does not end its writer: a missing icon, a file that could not be written. */
export interface RunProblem {
  message: string;
  type?: string;
}

export interface WriterRun {
  project: Project;
  /** "Save Unfinished Package": problems are passed over and the package is written all the same. */
  forced: boolean;
  log: PackagingLog;
  setPackagingError: (value: boolean) => void;
  uuids: UuidPool;
  workTree: WorkTree;
  problems: RunProblem[];
  /** Clean-ups a writer started without waiting; the art export and the archive wait for them. */
  background: Promise<void>[];
}

/**
 * Records a problem. A normal run marks the error and logs the line as an error (its writer then
 * fails); a forced run logs it as a warning and goes on.
 */
export function reportProblem(run: WriterRun, problem: RunProblem, line: string, ...values: unknown[]): void {
  run.problems.push(problem);
  if (run.forced) {
    run.log.warn(line, ...values);
  } else {
    run.setPackagingError(true);
    run.log.error(line, ...values);
  }
}

/** The writer's answer once its parts are written: its first problem fails a normal run. */
export function problemsSince(run: WriterRun, start: number): RunProblem | undefined {
  return run.forced ? undefined : run.problems[start];
}
