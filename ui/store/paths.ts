import { fs, path } from "@/host";

const UUID_FORM = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

export function isUuid(value: unknown): value is string {
  return typeof value === "string" && UUID_FORM.test(value);
}

/** A project uuid names a folder: only the form of a UUID may do so. */
export function assertProjectUuid(uuid: unknown): asserts uuid is string {
  if (!isUuid(uuid)) throw new Error(`Refused project folder name: ${JSON.stringify(uuid)}`);
}

/** The segments of a path relative to a folder, or null when it could leave that folder. */
export function insideSegments(relative: string): string[] | null {
  if (/^([\\/]|[A-Za-z]:)/.test(relative)) return null;
  const segments = relative.split(/[\\/]+/).filter((segment) => segment !== "" && segment !== ".");
  return segments.some((segment) => segment === "..") ? null : segments;
}

export async function projectsFolder(): Promise<string> {
  return path.join(await path.appDataDir(), "Projects");
}

export async function projectFolder(uuid: string): Promise<string> {
  assertProjectUuid(uuid);
  return path.join(await projectsFolder(), uuid);
}

/** A folder inside the project's work tree "out"; refuses anything that would leave it. */
export async function workTreeFolder(uuid: string, relative: string): Promise<string> {
  if (insideSegments(relative)?.length === 0) throw new Error(`Refused work tree path: ${JSON.stringify(relative)}`);
  return workTreePath(uuid, relative);
}

/** The work tree "out" or a folder inside it ("" is "out" itself); refuses anything that would leave it. */
export async function workTreePath(uuid: string, relative: string): Promise<string> {
  const segments = insideSegments(relative);
  if (segments === null) throw new Error(`Refused work tree path: ${JSON.stringify(relative)}`);
  return path.join(await projectFolder(uuid), "out", ...segments);
}

export async function sessionFolder(sessionUuid: string): Promise<string> {
  return path.join(await path.appDataDir(), "Sessions", sessionUuid);
}

/**
 * A new path for an archive the host unpacks for an import, in the session's folder the host clears of them
 * after a run that ended during its import; the folder is created when missing.
 */
export async function unpackedArchivePath(sessionUuid: string): Promise<string> {
  if (!isUuid(sessionUuid)) throw new Error(`Refused session folder name: ${JSON.stringify(sessionUuid)}`);
  const folder = await path.join(await sessionFolder(sessionUuid), "unpacked-archives");
  if (!(await fs.exists(folder))) await fs.mkdir(folder, { recursive: true });
  return path.join(folder, `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}.zip`);
}

export async function sessionFile(sessionUuid: string): Promise<string> {
  return path.join(await sessionFolder(sessionUuid), "session.json");
}

export async function settingsFile(): Promise<string> {
  return path.join(await path.appDataDir(), "settings.json");
}

/** Removes a folder with everything in it when it exists. */
export async function removeFolderIfPresent(folder: string): Promise<void> {
  if (await fs.exists(folder)) await fs.remove(folder, { recursive: true });
}
