// Path plugin: the three folders the page uses, joining, and the injected separator.
import { hostPart, viaHost } from "./bridge";

/** Folder codes of the host's path service, used by `resolve_directory` and as a file option `baseDir`. */
export const BaseDirectory = {
  Download: 7,
  AppData: 14,
  AppLocalData: 15,
} as const;
export type BaseDirectoryCode = (typeof BaseDirectory)[keyof typeof BaseDirectory];

function resolveDirectory(directory: BaseDirectoryCode): Promise<string> {
  return viaHost((api) => api.path.resolveDirectory(directory));
}

/** The per-user application data folder. */
export function appDataDir(): Promise<string> {
  return resolveDirectory(BaseDirectory.AppData);
}

/** The local application data folder (on macOS the same folder as the application data folder). */
export function appLocalDataDir(): Promise<string> {
  return resolveDirectory(BaseDirectory.AppLocalData);
}

/** The user's Downloads folder. */
export function downloadDir(): Promise<string> {
  return resolveDirectory(BaseDirectory.Download);
}

export function join(...paths: string[]): Promise<string> {
  return viaHost((api) => api.path.join(...paths));
}

const values = () => hostPart("path", "The path values are not injected outside the host window");

/** The platform's path separator; throws outside the host window. */
export function sep(): string {
  return values().sep;
}

/** The platform's delimiter of path lists; throws outside the host window. */
export function delimiter(): string {
  return values().delimiter;
}
