// File-system plugin. Paths are absolute; the host checks them against its file-system scope.
import { viaHost } from "./bridge";
import type { DirEntry } from "./globals";
import type { BaseDirectoryCode } from "./path";

export type { DirEntry } from "./globals";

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

function toDate(ms: number | null | undefined): Date | null {
  return typeof ms === "number" ? new Date(ms) : null;
}

export function exists(path: string, options?: BaseDirOptions): Promise<boolean> {
  return viaHost((api) => api.fs.exists(path, options));
}

export function mkdir(path: string, options?: MkdirOptions): Promise<void> {
  return viaHost((api) => api.fs.mkdir(path, options));
}

/** Creates a file, or empties it when it exists. */
export function create(path: string, options?: BaseDirOptions): Promise<void> {
  return viaHost((api) => api.fs.create(path, options));
}

export function readFile(path: string, options?: BaseDirOptions): Promise<Uint8Array> {
  return viaHost((api) => api.fs.readFile(path, options));
}

export function readTextFile(path: string, options?: BaseDirOptions): Promise<string> {
  return viaHost((api) => api.fs.readTextFile(path, options));
}

/** Writes bytes: the body is the raw data, the path and options travel in headers. */
export function writeFile(path: string, data: Uint8Array, options?: WriteFileOptions): Promise<void> {
  return viaHost((api) => api.fs.writeFile(path, data, options));
}

/** Writes a text as its UTF-8 bytes, like `writeFile`. */
export function writeTextFile(path: string, text: string, options?: WriteFileOptions): Promise<void> {
  return viaHost((api) => api.fs.writeTextFile(path, text, options));
}

export function remove(path: string, options?: RemoveOptions): Promise<void> {
  return viaHost((api) => api.fs.remove(path, options));
}

export function rename(oldPath: string, newPath: string, options?: RenameOptions): Promise<void> {
  return viaHost((api) => api.fs.rename(oldPath, newPath, options));
}

export function readDir(path: string, options?: BaseDirOptions): Promise<DirEntry[]> {
  return viaHost((api) => api.fs.readDir(path, options));
}

export async function stat(path: string, options?: BaseDirOptions): Promise<FileInfo> {
  const raw = await viaHost((api) => api.fs.stat(path, options));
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
