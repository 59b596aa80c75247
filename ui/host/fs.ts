// File-system plugin. Paths are absolute; the host checks them against its file-system scope.
import { invoke } from "./bridge";
import type { BaseDirectoryCode } from "./path";

export interface BaseDirOptions {
  baseDir?: BaseDirectoryCode;
}

export interface MkdirOptions extends BaseDirOptions {
  recursive?: boolean;
  mode?: number;
}

export interface RemoveOptions extends BaseDirOptions {
  recursive?: boolean;
}

export interface RenameOptions {
  oldPathBaseDir?: BaseDirectoryCode;
  newPathBaseDir?: BaseDirectoryCode;
}

export interface WriteFileOptions extends BaseDirOptions {
  /** Add to the end of the file instead of replacing it. */
  append?: boolean;
  /** Create the file when missing (the host's default is true). */
  create?: boolean;
  /** Fail when the file already exists. */
  createNew?: boolean;
  mode?: number;
}

export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

/** File information as the host answers it (times in milliseconds since the epoch, or null). */
export interface RawFileInfo {
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  mtime: number | null;
  atime: number | null;
  birthtime: number | null;
  readonly: boolean;
}

export interface FileInfo {
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  mtime: Date | null;
  atime: Date | null;
  birthtime: Date | null;
  readonly: boolean;
}

function toBytes(answer: unknown): Uint8Array {
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  if (answer instanceof Uint8Array) return answer;
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[]);
  throw new Error("The host answered a file read with no bytes");
}

function toDate(ms: number | null | undefined): Date | null {
  return typeof ms === "number" ? new Date(ms) : null;
}

function writeHeaders(path: string, options: WriteFileOptions | undefined): Record<string, string> {
  return { path: encodeURIComponent(path), options: JSON.stringify(options ?? {}) };
}

export function exists(path: string, options?: BaseDirOptions): Promise<boolean> {
  return invoke<boolean>("plugin:fs|exists", { path, options });
}

export function mkdir(path: string, options?: MkdirOptions): Promise<void> {
  return invoke<void>("plugin:fs|mkdir", { path, options });
}

/** Creates a file, or empties it when it exists. */
export function create(path: string, options?: BaseDirOptions): Promise<void> {
  return invoke<void>("plugin:fs|create", { path, options });
}

export async function readFile(path: string, options?: BaseDirOptions): Promise<Uint8Array> {
  return toBytes(await invoke("plugin:fs|read_file", { path, options }));
}

export async function readTextFile(path: string, options?: BaseDirOptions): Promise<string> {
  const answer = await invoke("plugin:fs|read_text_file", { path, options });
  if (typeof answer === "string") return answer;
  return new TextDecoder().decode(toBytes(answer));
}

/** Writes bytes: the body is the raw data, the path and options travel in headers. */
export function writeFile(path: string, data: Uint8Array, options?: WriteFileOptions): Promise<void> {
  return invoke<void>("plugin:fs|write_file", data, { headers: writeHeaders(path, options) });
}

/** Writes a text as its UTF-8 bytes, like `writeFile`. */
export function writeTextFile(path: string, text: string, options?: WriteFileOptions): Promise<void> {
  const data = new TextEncoder().encode(text);
  return invoke<void>("plugin:fs|write_text_file", data, { headers: writeHeaders(path, options) });
}

export function remove(path: string, options?: RemoveOptions): Promise<void> {
  return invoke<void>("plugin:fs|remove", { path, options });
}

export function rename(oldPath: string, newPath: string, options?: RenameOptions): Promise<void> {
  return invoke<void>("plugin:fs|rename", { oldPath, newPath, options });
}

export function readDir(path: string, options?: BaseDirOptions): Promise<DirEntry[]> {
  return invoke<DirEntry[]>("plugin:fs|read_dir", { path, options });
}

export async function stat(path: string, options?: BaseDirOptions): Promise<FileInfo> {
  const raw = await invoke<RawFileInfo>("plugin:fs|stat", { path, options });
  return {
    isFile: raw.isFile,
    isDirectory: raw.isDirectory,
    isSymlink: raw.isSymlink,
    size: raw.size,
    mtime: toDate(raw.mtime),
    atime: toDate(raw.atime),
    birthtime: toDate(raw.birthtime),
    readonly: raw.readonly,
  };
}
