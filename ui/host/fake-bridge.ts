/**
 * A stand-in for the host window in tests: it installs itself as the page's host bridge, runs the host's
 * own global scripts on it (./injected-scripts) and answers every host command and every plugin command
 * the page sends, from an in-memory state.
 *
 *   const bridge = installFakeBridge({ deviceId: "hw-1" });   // in beforeEach
 *   bridge.uninstall();                                        // in afterEach (restores the globals)
 *
 * Options (all optional): os (injected values, default macOS x86_64), sep, dirs (folder code ->
 * absolute path; 14 app data, 15 local app data, 7 Downloads), appVersion, appName, shellVersion,
 * locale, sessionUuid, deviceId, gameVersions, clock (ms since the epoch used for modification times;
 * default Date.now, so fake timers move it), productServiceUrl (the address the host hands the page; none by
 * default, so the build's address stands), delay (call -> milliseconds before the host acts on the call
 * and answers; calls then finish out of order, as on the real host, except that writes of one file
 * happen in the order they were called).
 *
 * Recorded calls
 *   bridge.calls                     every call, in order: {command, args (a copy; bytes as Uint8Array), headers}
 *   bridge.callsTo(command)          the calls of one command
 *   bridge.commands()                the command names, in call order
 *
 * Steering
 *   bridge.refuse(key)               answer "Command <key> not allowed by ACL" (hostname is refused from the start,
 *                                    as the host's policy does); bridge.allow(key) undoes it
 *   bridge.fail(command, text, n?)   reject the next n calls (default: every call) with the text
 *   bridge.handle(command, fn)       answer with fn(args, call) instead of the built-in behaviour; fn may return a
 *                                    promise (one that never settles simulates a hung command)
 *   bridge.emit(event, payload)      deliver a host event to the page's listeners ({event, id, payload})
 *   bridge.runCallback(id, payload)  call a page callback as the host does
 *
 * In-memory file system, bridge.fs (POSIX paths, "/" separator; the three folders of `dirs` exist at start):
 *   writeFile(path, text | bytes, mtime?)  mkdir(path, mtime?)  (both create missing parents)
 *   readText(path)  readBytes(path)  exists(path)  isDirectory(path)  list(folder)  mtime(path)
 *   setMtime(path, ms)  remove(path)  paths()
 * Plugin fs commands see the same state, check paths against the host's scope (below app data, local app data,
 * Downloads, or picked in a dialog) and fail with "forbidden path: <path>" outside it.
 *
 * Other state: hostLogs ({level, message} of plugin:log|log), clipboard, shellOpened ({path, with}),
 * launched (paths of open_something), envelopes, breadcrumbs, restarts, window ({maximized, fullscreen,
 * focused, visible, minimized, closed}), update (metadata answered by updater check, null for none),
 * downloadEvents (sent through the progress channel), installed, dialogAnswers ({open, save, confirm}).
 * copy_folder_command, decompress_zip_file, decompress_addon_zip_file and package_pack check their
 * arguments as the host does and answer true without touching the in-memory files; give them a handler to
 * simulate more. read_file_range answers the bytes of an in-memory file; keep_archive_copy copies one;
 * unpack_nested_archives writes the archive with each nested pack's entries below its folder, through JSZip.
 */
import JSZip from "jszip";
import type { HostFacts, HostInternals, InjectedOsInfo, InvokeArgs, InvokeOptions } from "./globals";
import { runInjectedScripts } from "./injected-scripts";
import type { DownloadEvent, UpdateMetadata } from "./updater";

export interface RecordedCall {
  command: string;
  args: unknown;
  headers: Record<string, string>;
}

export type FakeHandler = (args: Record<string, unknown>, call: RecordedCall) => unknown;

export interface FakeBridgeOptions {
  os?: Partial<InjectedOsInfo>;
  sep?: string;
  dirs?: Partial<Record<number, string>>;
  appVersion?: string;
  appName?: string;
  shellVersion?: string;
  locale?: string | null;
  sessionUuid?: string;
  deviceId?: string;
  gameVersions?: { stable: string; versions: string[] } | null;
  clock?: () => number;
  delay?: (call: RecordedCall) => number;
  productServiceUrl?: string;
}

/** The label the host gives its one window. */
const WINDOW_LABEL = "main";

/** How the page names the callback that receives download progress. */
const CHANNEL_PREFIX = "__CHANNEL__:";

export const FAKE_APP_DATA = "/Users/tester/Library/Application Support/KestovarByVeltrane";
export const FAKE_DOWNLOADS = "/Users/tester/Downloads";

const DEFAULT_OS: InjectedOsInfo = {
  platform: "macos",
  arch: "x86_64",
  version: "14.5.0",
  type: "macos",
  family: "unix",
  eol: "\n",
  exeExtension: "",
};

type Entry = { kind: "file"; data: Uint8Array; mtime: number } | { kind: "dir"; mtime: number };

const notFound = (path: string) => `No such file or directory (os error 2): ${path}`;

function normalize(path: string): string {
  const collapsed = path.replace(/\/+/g, "/");
  return collapsed.length > 1 && collapsed.endsWith("/") ? collapsed.slice(0, -1) : collapsed;
}

function parentOf(path: string): string {
  const cut = path.lastIndexOf("/");
  return cut <= 0 ? "/" : path.slice(0, cut);
}

function isBelow(path: string, folder: string): boolean {
  return path === folder || path.startsWith(folder === "/" ? "/" : `${folder}/`);
}

export class FakeFileSystem {
  private readonly entries = new Map<string, Entry>();

  constructor(private readonly clock: () => number) {}

  get(path: string): Entry | undefined {
    const key = normalize(path);
    return key === "/" ? { kind: "dir", mtime: 0 } : this.entries.get(key);
  }

  exists(path: string): boolean {
    return this.get(path) !== undefined;
  }

  isDirectory(path: string): boolean {
    return this.get(path)?.kind === "dir";
  }

  mkdir(path: string, mtime = this.clock()): void {
    const key = normalize(path);
    if (key === "/" || this.isDirectory(key)) return;
    if (this.exists(key)) throw new Error(`File exists (os error 17): ${key}`);
    this.mkdir(parentOf(key), mtime);
    this.entries.set(key, { kind: "dir", mtime });
  }

  writeFile(path: string, content: string | Uint8Array, mtime = this.clock()): void {
    const key = normalize(path);
    this.mkdir(parentOf(key), mtime);
    const data = typeof content === "string" ? new TextEncoder().encode(content) : content.slice();
    this.entries.set(key, { kind: "file", data, mtime });
  }

  readBytes(path: string): Uint8Array {
    const entry = this.get(path);
    if (entry?.kind !== "file") throw new Error(notFound(path));
    return entry.data.slice();
  }

  readText(path: string): string {
    return new TextDecoder().decode(this.readBytes(path));
  }

  mtime(path: string): number {
    const entry = this.get(path);
    if (!entry) throw new Error(notFound(path));
    return entry.mtime;
  }

  setMtime(path: string, mtime: number): void {
    const entry = this.get(path);
    if (!entry || normalize(path) === "/") throw new Error(notFound(path));
    entry.mtime = mtime;
  }

  /** The names directly inside a folder, sorted. */
  list(folder: string): string[] {
    const key = normalize(folder);
    return [...this.entries.keys()]
      .filter((p) => p !== key && parentOf(p) === key)
      .map((p) => p.slice(key === "/" ? 1 : key.length + 1))
      .sort();
  }

  /** Removes an entry and everything below it. */
  remove(path: string): void {
    const key = normalize(path);
    for (const p of [...this.entries.keys()]) if (isBelow(p, key)) this.entries.delete(p);
  }

  /** Moves an entry and everything below it, keeping modification times. */
  move(from: string, to: string): void {
    const source = normalize(from);
    const target = normalize(to);
    const moved = [...this.entries].filter(([p]) => isBelow(p, source));
    this.remove(target);
    for (const [p] of moved) this.entries.delete(p);
    for (const [p, entry] of moved) this.entries.set(target + p.slice(source.length), entry);
  }

  paths(): string[] {
    return [...this.entries.keys()].sort();
  }
}

/** The file a write or create call changes, as its path was given; null for other calls. */
function writtenPath(call: RecordedCall): string | null {
  if (call.command === "plugin:fs|write_file" || call.command === "plugin:fs|write_text_file") {
    return call.headers.path ? normalize(decodeURIComponent(call.headers.path)) : null;
  }
  if (call.command === "plugin:fs|create") {
    const path = (call.args as { path?: unknown } | null)?.path;
    return typeof path === "string" ? normalize(path) : null;
  }
  return null;
}

/** Argument checks with the host's rejection texts. */
function invalidArgs(command: string, key: string, reason: string): string {
  return `invalid args \`${key}\` for command \`${command}\`: ${reason}`;
}

type ArgKind = "text" | "bool" | "number" | "optionalText" | "optionalTextList";

function kindOf(value: unknown): string {
  if (value === null) return "null";
  if (Array.isArray(value)) return "sequence";
  if (typeof value === "string") return `string "${value}"`;
  if (typeof value === "boolean") return `boolean \`${value}\``;
  if (typeof value === "number") return `integer \`${value}\``;
  return "map";
}

function checkArgs(command: string, args: Record<string, unknown>, expected: Array<[string, ArgKind]>): void {
  const name = command.includes("|") ? command.slice(command.indexOf("|") + 1) : command;
  for (const [key, kind] of expected) {
    const value = args[key];
    const optional = kind === "optionalText" || kind === "optionalTextList";
    if (value === undefined || (optional && value === null)) {
      if (optional) continue;
      throw invalidArgs(name, key, `command ${name} missing required key ${key}`);
    }
    const ok =
      kind === "text" || kind === "optionalText"
        ? typeof value === "string"
        : kind === "bool"
          ? typeof value === "boolean"
          : kind === "number"
            ? typeof value === "number"
            : Array.isArray(value) && value.every((v) => typeof v === "string");
    if (!ok) {
      // As the host: a list that is no list is named, else its first element that is no text.
      const wrongElement = Array.isArray(value) ? value.find((v) => typeof v !== "string") : undefined;
      const found = Array.isArray(value) ? wrongElement : value;
      const wanted = Array.isArray(value)
        ? "a string"
        : { text: "a string", optionalText: "a string", bool: "a boolean", number: "a number", optionalTextList: "a sequence" }[kind];
      throw invalidArgs(name, key, `invalid type: ${kindOf(found)}, expected ${wanted}`);
    }
  }
}

/** The extractions answer their flag, or with `reportLeftOut` the report of an extraction that passed nothing over. */
const extractionAnswer = (args: Record<string, unknown>) => (args.reportLeftOut === true ? { extracted: true, leftOut: [] } : true);

function copyArgs(args: InvokeArgs): unknown {
  if (args instanceof Uint8Array) return args.slice();
  if (args instanceof ArrayBuffer) return new Uint8Array(args.slice(0));
  return structuredClone(args);
}

/** The globals the fake replaces while installed. */
const HOST_GLOBALS = ["__KESTOVAR_FACTS__", "__KESTOVAR_INTERNALS__", "__KESTOVAR__", "__KESTOVAR_SERVICES__"] as const;

interface Listener {
  event: string;
  target: unknown;
  handler: number;
}

export class FakeBridge {
  readonly calls: RecordedCall[] = [];
  readonly fs: FakeFileSystem;
  readonly dirs: Record<number, string>;
  readonly os: InjectedOsInfo;
  readonly sep: string;
  appVersion: string;
  appName: string;
  shellVersion: string;
  locale: string | null;
  sessionUuid: string;
  deviceId: string;
  gameVersions: { stable: string; versions: string[] } | null;
  readonly hostLogs: Array<{ level: number; message: string }> = [];
  clipboard: string | null = null;
  readonly shellOpened: Array<{ path: string; with?: string }> = [];
  readonly launched: string[] = [];
  readonly envelopes: string[] = [];
  readonly breadcrumbs: Array<Record<string, unknown>> = [];
  restarts = 0;
  readonly window = { maximized: false, fullscreen: false, focused: true, visible: true, minimized: false, closed: false };
  update: UpdateMetadata | null = null;
  downloadEvents: DownloadEvent[] = [{ event: "Started", data: { contentLength: 100 } }, { event: "Progress", data: { chunkLength: 100 } }, { event: "Finished" }];
  installed = false;
  readonly dialogAnswers: { open: string | string[] | null; save: string | null; confirm: boolean } = {
    open: null,
    save: null,
    confirm: false,
  };

  private readonly refused = new Set<string>(["plugin:os|hostname"]);
  private readonly failures = new Map<string, { text: string; remaining: number }>();
  private readonly handlers = new Map<string, FakeHandler>();
  private readonly builtins: Record<string, FakeHandler>;
  private readonly listeners = new Map<number, Listener>();
  private readonly scopeFolders: string[];
  private readonly scopeFiles = new Set<string>();
  private nextEventId = 1;
  private readonly delay: (call: RecordedCall) => number;
  private readonly writesInFlight = new Map<string, Promise<unknown>>();
  private previousGlobals: Record<string, unknown> | null = null;
  private readonly documentListeners: Array<[string, EventListenerOrEventListenerObject]> = [];
  private readonly clock: () => number;
  private readonly productServiceUrl: string | undefined;

  constructor(options: FakeBridgeOptions = {}) {
    this.clock = options.clock ?? (() => Date.now());
    this.delay = options.delay ?? (() => 0);
    this.productServiceUrl = options.productServiceUrl;
    this.fs = new FakeFileSystem(() => this.clock());
    this.os = { ...DEFAULT_OS, ...options.os };
    this.sep = options.sep ?? "/";
    this.dirs = { 14: FAKE_APP_DATA, 15: FAKE_APP_DATA, 7: FAKE_DOWNLOADS, ...options.dirs } as Record<number, string>;
    this.appVersion = options.appVersion ?? "1.0.8";
    this.appName = options.appName ?? "Kestovar By Veltrane";
    this.shellVersion = options.shellVersion ?? "2.0.0";
    this.locale = options.locale === undefined ? "en-US" : options.locale;
    this.sessionUuid = options.sessionUuid ?? "";
    this.deviceId = options.deviceId ?? "hw-FAKE-PLATFORM-UUID";
    this.gameVersions = options.gameVersions === undefined ? { stable: "1.21.50", versions: ["1.21.50", "1.21.40", "1.20.80"] } : options.gameVersions;
    this.scopeFolders = Object.values(this.dirs).map(normalize);
    for (const folder of this.scopeFolders) this.fs.mkdir(folder);
    this.builtins = this.createBuiltins();
  }

  /** The page's host internals while installed: the core script's own, sending commands to this fake. */
  internals!: HostInternals;

  install(): this {
    const scope = globalThis as Record<string, unknown>;
    this.previousGlobals = Object.fromEntries(HOST_GLOBALS.map((name) => [name, scope[name]]));
    const facts: HostFacts = { windowLabel: WINDOW_LABEL, pathSep: this.sep, pathDelimiter: ":", os: { ...this.os } };
    scope.__KESTOVAR_FACTS__ = facts;
    // The fake stands in for the host's transport only; the core script builds the rest on it.
    scope.__KESTOVAR_INTERNALS__ = { invoke: (command: string, args?: InvokeArgs, options?: InvokeOptions) => this.invoke(command, args, options) };
    delete scope.__KESTOVAR__;
    if (this.productServiceUrl !== undefined) scope.__KESTOVAR_SERVICES__ = { productServiceUrl: this.productServiceUrl };
    // The scripts' listeners (window drag regions, external links) go to the page's document, and leave it on uninstall.
    runInjectedScripts(scope, {
      addEventListener: (type: string, listener: EventListenerOrEventListenerObject) => {
        this.documentListeners.push([type, listener]);
        globalThis.document?.addEventListener(type, listener);
      },
    });
    this.internals = scope.__KESTOVAR_INTERNALS__ as HostInternals;
    return this;
  }

  uninstall(): void {
    if (!this.previousGlobals) return;
    const scope = globalThis as Record<string, unknown>;
    for (const [name, value] of Object.entries(this.previousGlobals)) {
      if (value === undefined) delete scope[name];
      else scope[name] = value;
    }
    for (const [type, listener] of this.documentListeners.splice(0)) globalThis.document?.removeEventListener(type, listener);
    this.previousGlobals = null;
  }

  callsTo(command: string): RecordedCall[] {
    return this.calls.filter((call) => call.command === command);
  }

  commands(): string[] {
    return this.calls.map((call) => call.command);
  }

  refuse(key: string): void {
    this.refused.add(key);
  }

  allow(key: string): void {
    this.refused.delete(key);
  }

  fail(command: string, text: string, times = Infinity): void {
    this.failures.set(command, { text, remaining: times });
  }

  handle(command: string, handler: FakeHandler): void {
    this.handlers.set(command, handler);
  }

  /** Calls a page callback as the host does, through the page's internals. */
  runCallback(id: number, payload: unknown): void {
    this.internals.runCallback(id, payload);
  }

  emit(event: string, payload: unknown): void {
    for (const [id, listener] of this.listeners) {
      if (listener.event === event) this.runCallback(listener.handler, { event, id, payload });
    }
  }

  /** The page's current subscriptions. */
  activeListeners(): Array<{ event: string; target: unknown; eventId: number }> {
    return [...this.listeners].map(([eventId, l]) => ({ event: l.event, target: l.target, eventId }));
  }

  private invoke(command: string, args: InvokeArgs = {}, options?: InvokeOptions): Promise<unknown> {
    const call: RecordedCall = { command, args: copyArgs(args), headers: { ...options?.headers } };
    this.calls.push(call);
    const wait = this.delay(call);
    const answer = () => (wait > 0 ? new Promise((resolve) => setTimeout(resolve, wait)) : Promise.resolve()).then(() => this.answer(call, args));
    const written = writtenPath(call);
    if (written === null) return answer();
    // As on the host: writes of one file land in the order they were called, whatever their delays.
    const previous = this.writesInFlight.get(written) ?? Promise.resolve();
    const done = previous.then(answer);
    const settled = done.catch(() => undefined);
    this.writesInFlight.set(written, settled);
    void settled.then(() => {
      if (this.writesInFlight.get(written) === settled) this.writesInFlight.delete(written);
    });
    return done;
  }

  private async answer(call: RecordedCall, args: InvokeArgs): Promise<unknown> {
    const { command } = call;
    if (this.refused.has(command)) throw `Command ${command} not allowed by ACL`;
    const failure = this.failures.get(command);
    if (failure && failure.remaining > 0) {
      failure.remaining -= 1;
      throw failure.text;
    }
    const handler = this.handlers.get(command) ?? this.builtins[command];
    if (!handler) throw command.startsWith("plugin:") ? `Command ${command} not allowed by ACL` : `Command ${command} not found`;
    const plainArgs = args instanceof Uint8Array || args instanceof ArrayBuffer ? {} : args;
    try {
      return await handler(plainArgs, call);
    } catch (error) {
      throw error instanceof Error ? error.message : error;
    }
  }

  private checkScope(path: string): void {
    const key = normalize(path);
    // The host refuses ".." outright, so that the path it checked is the path it uses.
    const climbs = key.split("/").includes("..");
    const allowed = !climbs && (this.scopeFiles.has(key) || this.scopeFolders.some((folder) => isBelow(key, folder)));
    if (!allowed) throw `forbidden path: ${path}`;
  }

  /** A checked absolute path from the `path`-like argument and the optional `baseDir`. */
  private target(command: string, args: Record<string, unknown>, key = "path", baseDirKey = "baseDir"): string {
    checkArgs(command, args, [[key, "text"]]);
    const raw = args[key] as string;
    const options = (args.options ?? {}) as Record<string, unknown>;
    const baseDir = options[baseDirKey];
    let path = raw;
    if (!raw.startsWith("/")) {
      if (typeof baseDir !== "number" || !this.dirs[baseDir]) throw `path must be absolute: ${raw}`;
      path = `${this.dirs[baseDir]}/${raw}`;
    }
    this.checkScope(path);
    return normalize(path);
  }

  private requireParentFolder(path: string): void {
    if (!this.fs.isDirectory(parentOf(path))) throw notFound(path);
  }

  private writeBody(call: RecordedCall): null {
    if (!(call.args instanceof Uint8Array)) throw "invalid args: the request body must be the file's bytes";
    const encoded = call.headers.path;
    if (!encoded) throw "missing file path";
    const path = decodeURIComponent(encoded);
    const options = JSON.parse(call.headers.options ?? "{}") as { append?: boolean; create?: boolean; createNew?: boolean; baseDir?: number };
    const key = this.target("write_file", { path, options });
    const existing = this.fs.get(key);
    if (existing?.kind === "dir") throw `Is a directory (os error 21): ${key}`;
    if (existing && options.createNew) throw `File exists (os error 17): ${key}`;
    if (!existing && options.create === false) throw notFound(key);
    this.requireParentFolder(key);
    const previous = existing?.kind === "file" && options.append ? existing.data : new Uint8Array();
    const data = new Uint8Array(previous.length + call.args.length);
    data.set(previous);
    data.set(call.args, previous.length);
    this.fs.writeFile(key, data);
    return null;
  }

  private addToScope(picked: string | string[] | null, folder: boolean, recursive: boolean): void {
    for (const path of picked === null ? [] : Array.isArray(picked) ? picked : [picked]) {
      const key = normalize(path);
      if (folder && recursive) this.scopeFolders.push(key);
      else this.scopeFiles.add(key);
      if (folder && !recursive) for (const name of this.fs.list(key)) this.scopeFiles.add(`${key}/${name}`);
    }
  }

  private windowCommand(name: string, change?: (args: Record<string, unknown>) => unknown): FakeHandler {
    return (args) => {
      checkArgs(name, args, [["label", "text"]]);
      if (args.label !== WINDOW_LABEL) throw `window not found: ${String(args.label)}`;
      return change ? (change(args) ?? null) : null;
    };
  }

  private createBuiltins(): Record<string, FakeHandler> {
    const fs = this.fs;
    const w = this.window;
    const hostCommand = (name: string, expected: Array<[string, ArgKind]>, answer: (args: Record<string, unknown>) => unknown): [string, FakeHandler] => [
      name,
      (args) => {
        checkArgs(name, args, expected);
        return answer(args);
      },
    ];
    return {
      "plugin:fs|exists": (args) => fs.exists(this.target("exists", args)),
      "plugin:fs|mkdir": (args) => {
        const path = this.target("mkdir", args);
        const recursive = Boolean((args.options as { recursive?: boolean } | undefined)?.recursive);
        if (fs.exists(path)) {
          if (recursive && fs.isDirectory(path)) return null;
          throw `File exists (os error 17): ${path}`;
        }
        if (!recursive) this.requireParentFolder(path);
        fs.mkdir(path);
        return null;
      },
      "plugin:fs|create": (args) => {
        const path = this.target("create", args);
        if (fs.isDirectory(path)) throw `Is a directory (os error 21): ${path}`;
        this.requireParentFolder(path);
        fs.writeFile(path, new Uint8Array());
        return null;
      },
      "plugin:fs|read_file": (args) => {
        const path = this.target("read_file", args);
        return fs.readBytes(path).buffer;
      },
      "plugin:fs|read_text_file": (args) => {
        const path = this.target("read_text_file", args);
        return fs.readBytes(path).buffer;
      },
      "plugin:fs|write_file": (_args, call) => this.writeBody(call),
      "plugin:fs|write_text_file": (_args, call) => this.writeBody(call),
      "plugin:fs|remove": (args) => {
        const path = this.target("remove", args);
        if (!fs.exists(path)) throw notFound(path);
        const recursive = Boolean((args.options as { recursive?: boolean } | undefined)?.recursive);
        if (fs.isDirectory(path) && fs.list(path).length > 0 && !recursive) throw `Directory not empty (os error 66): ${path}`;
        fs.remove(path);
        return null;
      },
      "plugin:fs|rename": (args) => {
        const from = this.target("rename", args, "oldPath", "oldPathBaseDir");
        const to = this.target("rename", args, "newPath", "newPathBaseDir");
        if (!fs.exists(from)) throw notFound(`${from} -> ${to}`);
        this.requireParentFolder(to);
        fs.move(from, to);
        return null;
      },
      "plugin:fs|read_dir": (args) => {
        const path = this.target("read_dir", args);
        if (fs.exists(path) && !fs.isDirectory(path)) throw `Not a directory (os error 20): ${path}`;
        if (!fs.isDirectory(path)) throw notFound(path);
        return fs.list(path).map((name) => {
          const isDirectory = fs.isDirectory(`${path}/${name}`);
          return { name, isDirectory, isFile: !isDirectory, isSymlink: false };
        });
      },
      "plugin:fs|stat": (args) => {
        const path = this.target("stat", args);
        const entry = fs.get(path);
        if (!entry) throw notFound(path);
        return {
          isFile: entry.kind === "file",
          isDirectory: entry.kind === "dir",
          isSymlink: false,
          size: entry.kind === "file" ? entry.data.length : 0,
          mtime: entry.mtime,
          atime: entry.mtime,
          birthtime: entry.mtime,
          readonly: false,
        };
      },
      "plugin:path|resolve_directory": (args) => {
        checkArgs("resolve_directory", args, [["directory", "number"]]);
        const folder = this.dirs[args.directory as number];
        if (!folder) throw "unknown path";
        return folder;
      },
      "plugin:path|join": (args) => {
        const parts = args.paths;
        if (!Array.isArray(parts) || !parts.every((p) => typeof p === "string")) {
          throw invalidArgs("join", "paths", "invalid type, expected a sequence of strings");
        }
        const joined = (parts as string[]).reduce((acc, part) => (part.startsWith("/") || acc === "" ? part : `${acc}/${part}`), "");
        return joined.replace(/\/+/g, "/");
      },
      "plugin:dialog|open": (args) => {
        const options = (args.options ?? {}) as { directory?: boolean; recursive?: boolean };
        const picked = this.dialogAnswers.open;
        this.addToScope(picked, Boolean(options.directory), Boolean(options.recursive));
        return picked;
      },
      "plugin:dialog|save": () => {
        this.addToScope(this.dialogAnswers.save, false, false);
        return this.dialogAnswers.save;
      },
      "plugin:dialog|confirm": (args) => {
        checkArgs("confirm", args, [["message", "text"]]);
        return this.dialogAnswers.confirm;
      },
      "plugin:os|locale": () => this.locale,
      "plugin:os|hostname": () => "fake-host",
      "plugin:app|version": () => this.appVersion,
      "plugin:app|name": () => this.appName,
      "plugin:app|shell_version": () => this.shellVersion,
      "plugin:window|is_maximized": this.windowCommand("is_maximized", () => w.maximized),
      "plugin:window|minimize": this.windowCommand("minimize", () => {
        w.minimized = true;
      }),
      "plugin:window|toggle_maximize": this.windowCommand("toggle_maximize", () => {
        w.maximized = !w.maximized;
      }),
      "plugin:window|internal_toggle_maximize": this.windowCommand("internal_toggle_maximize", () => {
        w.maximized = !w.maximized;
      }),
      "plugin:window|is_fullscreen": this.windowCommand("is_fullscreen", () => w.fullscreen),
      "plugin:window|set_fullscreen": this.windowCommand("set_fullscreen", (args) => {
        checkArgs("set_fullscreen", args, [["value", "bool"]]);
        w.fullscreen = args.value as boolean;
      }),
      "plugin:window|close": this.windowCommand("close", () => {
        w.closed = true;
      }),
      "plugin:window|is_focused": this.windowCommand("is_focused", () => w.focused),
      "plugin:window|show": this.windowCommand("show", () => {
        w.visible = true;
        w.minimized = false;
      }),
      "plugin:window|start_dragging": this.windowCommand("start_dragging"),
      "plugin:event|listen": (args) => {
        checkArgs("listen", args, [
          ["event", "text"],
          ["handler", "number"],
        ]);
        const eventId = this.nextEventId++;
        this.listeners.set(eventId, { event: args.event as string, target: args.target, handler: args.handler as number });
        return eventId;
      },
      "plugin:event|unlisten": (args) => {
        checkArgs("unlisten", args, [
          ["event", "text"],
          ["eventId", "number"],
        ]);
        this.listeners.delete(args.eventId as number);
        return null;
      },
      "plugin:process|restart": () => {
        this.restarts += 1;
        return null;
      },
      "plugin:updater|check": () => (this.update ? { ...this.update } : null),
      "plugin:updater|download_and_install": (args) => {
        checkArgs("download_and_install", args, [
          ["onEvent", "text"],
          ["rid", "number"],
        ]);
        if (!this.update || args.rid !== this.update.rid) throw "resource not found";
        const channelId = Number((args.onEvent as string).slice(CHANNEL_PREFIX.length));
        for (const event of this.downloadEvents) this.runCallback(channelId, event);
        this.installed = true;
        return null;
      },
      "plugin:log|log": (args) => {
        checkArgs("log", args, [
          ["level", "number"],
          ["message", "text"],
        ]);
        this.hostLogs.push({ level: args.level as number, message: args.message as string });
        return null;
      },
      "plugin:clipboard-manager|write_text": (args) => {
        checkArgs("write_text", args, [["text", "text"]]);
        this.clipboard = args.text as string;
        return null;
      },
      "plugin:shell|open": (args) => {
        checkArgs("open", args, [
          ["path", "text"],
          ["with", "optionalText"],
        ]);
        this.shellOpened.push(args.with == null ? { path: args.path as string } : { path: args.path as string, with: args.with as string });
        return null;
      },
      "plugin:sentry|envelope": (args) => {
        checkArgs("envelope", args, [["envelope", "text"]]);
        this.envelopes.push(args.envelope as string);
        return null;
      },
      "plugin:sentry|breadcrumb": (args) => {
        this.breadcrumbs.push(args.breadcrumb as Record<string, unknown>);
        return null;
      },
      ...Object.fromEntries([
        hostCommand("open_something", [["path", "text"]], (args) => {
          this.launched.push(args.path as string);
          return true;
        }),
        hostCommand("get_bedrock_windows_versions", [], () => {
          if (!this.gameVersions) throw "Failed to fetch the game versions";
          return structuredClone(this.gameVersions);
        }),
        hostCommand(
          "package_pack",
          [
            ["path", "text"],
            ["finalFilePath", "text"],
            ["excludedFolders", "optionalTextList"],
            ["excludedFiles", "optionalTextList"],
          ],
          () => true,
        ),
        hostCommand("get_session_uuid", [], () => this.sessionUuid),
        hostCommand("get_device_unique_id", [], () => this.deviceId),
        hostCommand("bring_to_front", [], () => {
          if (w.visible && !w.minimized) w.focused = true;
          return null;
        }),
        hostCommand(
          "copy_folder_command",
          [
            ["sourcePath", "text"],
            ["targetPath", "text"],
            ["pathToReplace", "optionalText"],
            ["bpFolderName", "optionalText"],
            ["rpFolderName", "optionalText"],
            ["leftOutFolders", "optionalTextList"],
          ],
          () => true,
        ),
        hostCommand(
          "decompress_zip_file",
          [
            ["filePath", "text"],
            ["fileTargetPath", "text"],
            ["deleteFile", "bool"],
            ["pathToReplace", "optionalText"],
            ["entriesBelow", "optionalText"],
            ["leftOut", "optionalTextList"],
            ["leftOutFolders", "optionalTextList"],
          ],
          extractionAnswer,
        ),
        hostCommand(
          "read_file_range",
          [
            ["path", "text"],
            ["offset", "number"],
            ["length", "number"],
          ],
          (args) => {
            const bytes = fs.readBytes(args.path as string);
            const from = args.offset as number;
            return bytes.slice(from, from + (args.length as number)).buffer;
          },
        ),
        hostCommand(
          "keep_archive_copy",
          [
            ["filePath", "text"],
            ["targetPath", "text"],
          ],
          (args) => {
            fs.writeFile(args.targetPath as string, fs.readBytes(args.filePath as string));
            return true;
          },
        ),
        hostCommand(
          "unpack_nested_archives",
          [
            ["filePath", "text"],
            ["targetPath", "text"],
          ],
          (args) => unpackNestedInMemory(fs, args.filePath as string, args.targetPath as string),
        ),
        hostCommand(
          "decompress_addon_zip_file",
          [
            ["filePath", "text"],
            ["fileTargetPath", "text"],
            ["deleteFile", "bool"],
            ["pathToReplace", "optionalText"],
            ["bpFolderName", "optionalText"],
            ["rpFolderName", "optionalText"],
            ["leftOutFolders", "optionalTextList"],
          ],
          extractionAnswer,
        ),
      ]),
    };
  }
}

const NESTED_ARCHIVE = /[^/]\.(mcpack|mcworld|mctemplate)$/i;

/** The host's unpacking of nested archives, on the in-memory files: refuses a nested entry JSZip cannot read. */
async function unpackNestedInMemory(files: FakeFileSystem, filePath: string, targetPath: string) {
  const outer = await JSZip.loadAsync(files.readBytes(filePath));
  const written = new JSZip();
  const add = async (name: string, entry: JSZip.JSZipObject) => {
    if (entry.dir) written.folder(name);
    else written.file(name, await entry.async("uint8array"));
  };
  for (const entry of Object.values(outer.files)) {
    if (entry.dir || !NESTED_ARCHIVE.test(entry.name)) {
      await add(entry.name, entry);
      continue;
    }
    const inner = await JSZip.loadAsync(await entry.async("uint8array")).catch(() => null);
    if (!inner) return { entry: entry.name, reason: "not_an_archive" };
    const folder = entry.name.replace(/\.[^.]+$/, "/");
    for (const innerEntry of Object.values(inner.files)) await add(folder + innerEntry.name, innerEntry);
  }
  files.writeFile(targetPath, await written.generateAsync({ type: "uint8array" }));
  return null;
}

/** Creates a fake bridge and installs it as the page's host globals. */
export function installFakeBridge(options: FakeBridgeOptions = {}): FakeBridge {
  return new FakeBridge(options).install();
}
