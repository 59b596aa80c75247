// What the packaging tests in the real window reach in the page, beside the application's own
// page: the store of this bundle on the real host, with complete projects of every pack type,
// runs whose save dialog the test answers, and the import of a packaged archive or a sample.
import JSZip from "jszip";
import { fs, path as hostPath } from "@/host";
import { readDirRecursive } from "@/import/folder-listing";
import { createAppStore } from "@/app-store/app-store";
import type { ImportKind, KeptArchive, PackText, PackType, Project } from "@/store/model/types";
import { completeArts, completeProject, masksLoaded, placeKeptArchives } from "./packaging-projects";
import { shownToasts } from "./toast-record";

interface FrameWatch {
  longest: number;
  frames: number;
  running: boolean;
}

const state: { store?: ReturnType<typeof createAppStore>; running?: Promise<void>; frames?: FrameWatch } = {};

const withoutFiles = (record: unknown) => JSON.parse(JSON.stringify(record, (key, value) => (key === "file" ? undefined : value)));

/** A fresh store of this bundle on the real host, its session loaded and its language English. */
async function freshStore() {
  state.store = createAppStore();
  shownToasts.length = 0;
  await state.store.getState().changeLanguage("en", false);
  await masksLoaded();
  await state.store.getState().loadSession();
  return state.store;
}

async function projectFolderOf(record: Project): Promise<string> {
  return hostPath.join(await hostPath.appDataDir(), "Projects", record.uuid);
}

async function workTreeOf(record: Project): Promise<string> {
  return hostPath.join(await projectFolderOf(record), "out");
}

/** Writes bytes through the host, making the file's folder first. */
async function writeThroughHost(path: string, bytes: Uint8Array): Promise<void> {
  await fs.mkdir(path.slice(0, path.lastIndexOf("/")), { recursive: true });
  await fs.writeFile(path, bytes);
}

/** Opens a complete generated project of the type; answers its work tree. */
async function openWindowRun(packType: PackType, options: Parameters<typeof completeProject>[1] = {}) {
  // Each run its own project, so no run finds another's work tree.
  const record = { ...(await completeProject(packType, options)), uuid: crypto.randomUUID() };
  const store = await freshStore();
  const out = await workTreeOf(record);
  await placeKeptArchives(record, await projectFolderOf(record), writeThroughHost);
  if (record.texturePack?.filePath) {
    const folder = await hostPath.join(out, record.texturePack.filePath, "textures", "blocks");
    await fs.mkdir(folder, { recursive: true });
    await fs.writeFile(await hostPath.join(folder, "stone.png"), new Uint8Array([137, 80, 78, 71]));
  }
  store.setState({ project: record });
  return { out, uuid: record.uuid };
}

type AppStore = ReturnType<typeof createAppStore>;
interface BundlerModule {
  exports?: Record<string, unknown>;
}
interface BundlerContext {
  c: Map<string | number, BundlerModule>;
}

/**
 * The application's own store, for the tests of its pages: found by its shape among the modules that
 * the page's bundler runtime has loaded, through a module of this bundle registered with that runtime.
 */
let applicationStoreFound: AppStore | undefined;
async function applicationStore(): Promise<AppStore> {
  if (applicationStoreFound) return applicationStoreFound;
  let found: AppStore | undefined;
  const id = 990_000_001;
  const runtime = (globalThis as unknown as { TURBOPACK: { push: (chunk: unknown[]) => void } }).TURBOPACK;
  runtime.push([
    "static/chunks/kv-store-probe.js",
    id,
    (context: BundlerContext) => {
      for (const module of context.c.values()) {
        for (const value of Object.values(module.exports ?? {})) {
          const store = value as AppStore | undefined;
          if (typeof store === "function" && typeof store.getState === "function" && typeof store.getState()?.packageProject === "function") found = store;
        }
      }
    },
  ]);
  runtime.push(["static/chunks/kv-store-probe-run.js", { otherChunks: [], runtimeModuleIds: [id] }]);
  for (let i = 0; !found; i++) {
    if (i === 100) throw new Error("The application's store is not among the page's modules");
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  applicationStoreFound = found;
  return found;
}

/** Incompressible bytes; the random source fills at most 64 KiB at a time. */
function randomBytes(length: number): Uint8Array {
  const bytes = new Uint8Array(length);
  for (let at = 0; at < length; at += 65536) crypto.getRandomValues(bytes.subarray(at, Math.min(length, at + 65536)));
  return bytes;
}

/**
 * A kept world archive holding `megabytes` of incompressible chunk data, so a run lasts long enough to be
 * watched; written into the project folder, as the import keeps a part's archive.
 */
async function heavyWorld(record: Project, megabytes: number): Promise<KeptArchive> {
  const archive = new JSZip();
  archive.file("level.dat", "level");
  archive.file("levelname.txt", "old name");
  for (let i = 0; i < megabytes; i++) archive.file(`db/${String(i).padStart(6, "0")}.ldb`, randomBytes(1 << 20));
  const archivePath = await hostPath.join(await projectFolderOf(record), "kept-archives", "heavy-world.zip");
  await writeThroughHost(archivePath, await archive.generateAsync({ type: "uint8array", compression: "STORE" }));
  return { archivePath, entriesBelow: "", leftOut: [] };
}

/**
 * Opens a complete generated project of the type in the application's own store, as the wizard
 * leaves it; `change` names what to break or enlarge. Answers the archive path its run should choose.
 */
async function openInApplication(packType: PackType, change: { withoutKeyArt?: boolean; worldMegabytes?: number } = {}) {
  const record = { ...(await completeProject(packType)), uuid: crypto.randomUUID() };
  if (change.withoutKeyArt) record.arts = { ...record.arts, keyArt: null };
  await placeKeptArchives(record, await projectFolderOf(record), writeThroughHost);
  const world = record.worldPack?.world;
  if (world && change.worldMegabytes) world.file = await heavyWorld(record, change.worldMegabytes);
  const store = await applicationStore();
  store.setState({ project: record, outputZipFile: undefined, packaging: false, packagingError: false, outputLogs: [] });
  return true;
}

/** Changes the application's language and keeps it in the settings, so that a new page opens in it. */
async function setApplicationLanguage(code: string) {
  await (await applicationStore()).getState().changeLanguage(code);
  return true;
}

/** Turns the application's debug setting on or off. */
async function setApplicationDebug(value: boolean) {
  await (await applicationStore()).getState().changeDebug(value);
  return true;
}

/** Starts a run; the save dialog it opens is the test's to answer. */
function startPackaging(forced = false): boolean {
  state.running = state.store!.getState().packageProject(forced);
  return true;
}

async function finished() {
  await state.running;
  const { packaging, packagingError, packagingRunning, outputZipFile, outputLogs, project } = state.store!.getState();
  return {
    flags: { packaging, packagingError, packagingRunning, outputZipFile },
    toasts: [...shownToasts],
    logs: outputLogs.map((line) => line.message),
    project: withoutFiles(project),
  };
}

/** Imports an archive or a folder of the application data folder, as the import dialog does. */
async function importSource(sourcePath: string, kind: ImportKind = "NORMAL", isFolder = false) {
  const store = await freshStore();
  const name = sourcePath.split("/").pop()!;
  const source = isFolder
    ? { folder: await readDirRecursive(sourcePath), folderPath: sourcePath, isFolder: true as const }
    : { file: { name }, filePath: sourcePath, isFolder: false as const };
  await store.getState().analyzePackFile(source, kind);
  const result = await store.getState().importPack(kind);
  return { error: result.error, project: withoutFiles(store.getState().project), toasts: [...shownToasts] };
}

/** A part's first text with a name and a description, as the pack editors let a user set them. */
function named(part: { texts: PackText[] } | null | undefined, name: string): void {
  if (!part) return;
  if (!Array.isArray(part.texts) || part.texts.length === 0) part.texts = [{ packTextLanguage: "en_US.lang", packName: "", packDescription: "", translations: [] }];
  const first = part.texts[0];
  first.packName ||= name;
  first.packDescription ||= `About ${name}`;
}

/** Completes an imported project as the art step and the pack editors would: art, names, descriptions. */
async function completeImported() {
  const store = state.store!;
  const project = store.getState().project!;
  for (const pack of [project.worldPack, project.dynamicWorldPack]) {
    named(pack?.world, "Sample World");
    named(pack?.behaviorPack, "Sample Behaviors");
    named(pack?.resourcePack, "Sample Resources");
  }
  named(project.addonPack?.behaviorPack, "Sample Behaviors");
  named(project.addonPack?.resourcePack, "Sample Resources");
  named(project.texturePack, "Sample Textures");
  named(project.skinPack, "Sample Skins");
  store.setState({ project: { ...project, arts: await completeArts() } });
  return withoutFiles(store.getState().project);
}

/** Replaces the open project's kept archives with the archives at these paths (world, behaviour, resource pack). */
async function keepArchives(paths: Record<"world" | "behaviorPack" | "resourcePack", string>) {
  const project = state.store!.getState().project!;
  const pack = project.worldPack ?? project.dynamicWorldPack!;
  // On disk, as the import keeps a part's archive: the host extracts them, no byte passes the page.
  for (const [member, archivePath] of Object.entries(paths) as [keyof typeof paths, string][]) pack[member]!.file = { archivePath, entriesBelow: "", leftOut: [] };
  return true;
}

/** Records the longest wait between two animation frames of the page until `stop` is called. */
function watchFrames() {
  const watch: FrameWatch = { longest: 0, frames: 0, running: true };
  let last = performance.now();
  const tick = (now: number) => {
    watch.longest = Math.max(watch.longest, now - last);
    watch.frames += 1;
    last = now;
    if (watch.running) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  state.frames = watch;
  return true;
}

function stopWatchingFrames() {
  const watch = state.frames!;
  watch.running = false;
  return { longest: watch.longest, frames: watch.frames };
}

/** When each line of the run's log was written, in milliseconds since the epoch. */
function logTimes() {
  return state.store!.getState().outputLogs.map((line) => [new Date(line.date).getTime(), line.message]);
}

Object.assign((window as unknown as { kv: object }).kv, {
  keepArchives,
  watchFrames,
  stopWatchingFrames,
  logTimes,
  openWindowRun,
  openInApplication,
  applicationStore,
  setApplicationDebug,
  setApplicationLanguage,
  startPackaging,
  finished,
  importSource,
  completeImported,
  state,
});
