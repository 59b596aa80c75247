// The mark an import keeps in the folder of the project it creates, from its start to its end: a folder
// that still holds it when the application starts again belongs to an import that was cut off, and the host
// removes it then. The mark holds the session's uuid, so that the host leaves a running session's import alone.
import { fs, path } from "@/host";

export const IMPORT_MARKER = ".import-running";

export async function markImportStarted(projectFolder: string, sessionUuid: string): Promise<void> {
  await fs.writeTextFile(await path.join(projectFolder, IMPORT_MARKER), sessionUuid);
}

export async function markImportEnded(projectFolder: string): Promise<void> {
  const marker = await path.join(projectFolder, IMPORT_MARKER);
  if (await fs.exists(marker)) await fs.remove(marker);
}
