// What the host injects at document start (src/shell/scripts): the facts it knows before the page
// starts, the bridge its core script sends commands through, and the global API built on that bridge.
// The command names, arguments and headers live in those scripts; the page's bindings call their API.
// The values the API takes and answers are defined here, below the bindings that re-export them.

export interface InvokeOptions {
  headers?: Record<string, string>;
}

/** One JSON object of camelCase arguments, or raw bytes for the binary commands. */
export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

/** window.__KESTOVAR_INTERNALS__, the core script's bridge: commands, page callbacks and local-file addresses. */
export interface HostInternals {
  invoke(command: string, args?: InvokeArgs, options?: InvokeOptions): Promise<unknown>;
  transformCallback(callback: (payload: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
  runCallback(id: number, payload: unknown): void;
  convertFileSrc(path: string): string;
}

export interface InjectedOsInfo {
  platform: string;
  arch: string;
  version: string;
  type: string;
  family: string;
  eol: string;
  exeExtension: string;
}

/** window.__KESTOVAR_FACTS__. */
export interface HostFacts {
  windowLabel: string;
  pathSep: string;
  pathDelimiter: string;
  os: InjectedOsInfo;
}

export type EventTarget = { kind: "Any" } | { kind: "Window"; label: string } | { kind: "AnyLabel"; label: string };

export interface HostEvent<T> {
  event: string;
  id: number;
  payload: T;
}

export type UnlistenFn = () => Promise<void>;

export interface ListenOptions {
  target?: EventTarget;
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

/** The log plugin's levels, by name; the host log keeps info and above. */
export type HostLogLevelName = "trace" | "debug" | "info" | "warn" | "error";

export interface UpdateMetadata {
  rid: number;
  currentVersion: string;
  version: string;
  date?: string | null;
  body?: string | null;
}

export type DownloadEvent = { event: "Started"; data: { contentLength?: number | null } } | { event: "Progress"; data: { chunkLength: number } } | { event: "Finished" };

export interface PhysicalSize {
  width: number;
  height: number;
}

export interface CurrentWindowApi {
  isMaximized(): Promise<boolean>;
  isFullscreen(): Promise<boolean>;
  isFocused(): Promise<boolean>;
  minimize(): Promise<void>;
  toggleMaximize(): Promise<void>;
  setFullscreen(value: boolean): Promise<void>;
  show(): Promise<void>;
  close(): Promise<void>;
  startDragging(): Promise<void>;
  internalToggleMaximize(): Promise<void>;
  onResized(handler: (event: HostEvent<PhysicalSize>) => void): Promise<UnlistenFn>;
}

/** window.__KESTOVAR__, the parts of it the page uses. */
export interface GlobalApi {
  core: Pick<HostInternals, "invoke" | "convertFileSrc">;
  event: {
    listen<T>(event: string, handler: (event: HostEvent<T>) => void, options?: ListenOptions): Promise<UnlistenFn>;
  };
  window: { getCurrentWindow(): CurrentWindowApi };
  path: {
    sep: string;
    delimiter: string;
    resolveDirectory(directory: number): Promise<string>;
    join(...paths: string[]): Promise<string>;
  };
  app: { getName(): Promise<string>; getVersion(): Promise<string>; getShellVersion(): Promise<string> };
  fs: {
    exists(path: string, options?: object): Promise<boolean>;
    mkdir(path: string, options?: object): Promise<void>;
    create(path: string, options?: object): Promise<void>;
    readFile(path: string, options?: object): Promise<Uint8Array>;
    readTextFile(path: string, options?: object): Promise<string>;
    writeFile(path: string, data: Uint8Array, options?: object): Promise<void>;
    writeTextFile(path: string, text: string, options?: object): Promise<void>;
    remove(path: string, options?: object): Promise<void>;
    rename(oldPath: string, newPath: string, options?: object): Promise<void>;
    readDir(path: string, options?: object): Promise<DirEntry[]>;
    stat(path: string, options?: object): Promise<RawFileInfo>;
  };
  os: { [fact in keyof InjectedOsInfo]: () => string } & {
    locale(): Promise<string | null>;
    hostname(): Promise<string | null>;
  };
  dialog: {
    open(options: object): Promise<string | string[] | null>;
    save(options: object): Promise<string | null>;
    confirm(message: string, options: object): Promise<boolean>;
  };
  clipboardManager: { writeText(text: string): Promise<void> };
  log: Record<HostLogLevelName, (message: string) => Promise<void>>;
  process: { relaunch(): Promise<void> };
  shell: { open(path: string, openWith?: string): Promise<void> };
  updater: {
    check(options: object): Promise<UpdateMetadata | null>;
    downloadAndInstall(rid: number, onEvent?: (event: DownloadEvent) => void): Promise<void>;
  };
}
