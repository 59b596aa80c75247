// Removing what does not belong at the top of the submission tree.
import { fs } from "@/host";
import { reportProblem, type PackagingLog, type WriterRun } from "./run-context";

const KEPT_FOLDERS = ["Content", "Store Art", "Marketing Art"];

/**
 * Removes every top-level entry of the work tree (given with its trailing separator) but the
 * folders "Content", "Store Art" and "Marketing Art"; a file of one of those names goes too.
 * The removals run side by side; when one fails, this rejects once all have settled.
 */
export async function clearUnnecessaryDirectories(workTree: string, log: PackagingLog): Promise<void> {
  log.info("[clear] [clearUnnecessaryDirectories] → Removing unnecessary directories [START]");
  const entries = await fs.readDir(workTree);
  const removals = await Promise.allSettled(
    entries.filter((entry) => !(entry.isDirectory && KEPT_FOLDERS.includes(entry.name))).map((entry) => fs.remove(workTree + entry.name, { recursive: true })),
  );
  const failures = removals.filter((removal) => removal.status === "rejected");
  for (const failure of failures) {
    log.error("[cleaning] [clearUnnecessaryDirectories] → Failed to remove non-whitelisted items", failure.reason);
  }
  if (failures.length > 0) throw new Error(`${failures.length} entries of the work tree could not be removed`);
  log.info("[clear] [clearUnnecessaryDirectories] → Removing unnecessary directories");
}

/** Cleans the work tree; a failure is a problem of the run. */
export async function cleanWorkTree(run: WriterRun): Promise<void> {
  try {
    await clearUnnecessaryDirectories(await run.workTree.folder(), run.log);
  } catch (error) {
    const problem = { message: "pack.errors.packaging.failedToCleanWorkTree" };
    reportProblem(run, problem, "[cleaning] [clearUnnecessaryDirectories] → Failed to clean the work tree", error);
  }
}

/** Starts the clean-up of the work tree; the art export and the archive wait for it, the writer does not. */
export function startCleanUp(run: WriterRun): void {
  run.background.push(cleanWorkTree(run));
}
