// What the Chromium tests of the packaging run reach in the page: the real store (art, import and
// packaging slices) on the host stand-in, whose extraction really unpacks the archives it is given.
import JSZip from "jszip";
import { configureUuidService } from "@/store/uuid-service";
import { FAKE_APP_DATA, FAKE_DOWNLOADS, installFakeBridge, type FakeBridge } from "@/host/fake-bridge";
import { createAppStore } from "@/app-store/app-store";
import type { Project } from "@/store/model/types";
import { completeProject, helpers, masksLoaded, placeKeptArchives } from "./packaging-projects";
import { shownToasts } from "./toast-record";

export const PROJECT_UUID = "3f2c6d2e-8a41-4c55-9d0e-7b1a2c3d4e5f";
const OUT = `${FAKE_APP_DATA}/Projects/${PROJECT_UUID}/out`;

const state: { bridge?: FakeBridge; store?: ReturnType<typeof createAppStore> } = {};

/** The host's extraction, played with JSZip on the stand-in's files: the entries below the prefix, without the left-out ones. */
function extractInPlace(bridge: FakeBridge) {
  bridge.handle("decompress_zip_file", async (args) => {
    const archive = await JSZip.loadAsync(bridge.fs.readBytes(args.filePath as string));
    const below = typeof args.entriesBelow === "string" ? args.entriesBelow : "";
    const leftOut = Array.isArray(args.leftOut) ? (args.leftOut as string[]) : [];
    for (const entry of Object.values(archive.files)) {
      if (!entry.name.startsWith(below) || leftOut.some((text) => entry.name.includes(text))) continue;
      const target = `${String(args.fileTargetPath).replace(/\/$/, "")}/${entry.name.slice(below.length)}`;
      if (entry.dir) bridge.fs.mkdir(target);
      else bridge.fs.writeFile(target, await entry.async("uint8array"));
    }
    if (args.deleteFile) bridge.fs.remove(args.filePath as string);
    return true;
  });
}

/** A fresh store on a fresh stand-in with the project open; the masks loaded. */
async function openRun(record: Project, settings: Record<string, unknown> = {}) {
  state.bridge?.uninstall();
  state.bridge = installFakeBridge({ sessionUuid: "0b9f5a52-2d8e-4f4b-9a51-8d1e3f6c7a20" });
  extractInPlace(state.bridge);
  const bridge = state.bridge;
  await placeKeptArchives(record, `${FAKE_APP_DATA}/Projects/${record.uuid}`, (path, bytes) => bridge.fs.writeFile(path, bytes));
  if (record.texturePack?.filePath) state.bridge.fs.writeFile(`${OUT}/${record.texturePack.filePath}textures/blocks/stone.png`, "stone");
  state.store = createAppStore();
  shownToasts.length = 0;
  await state.store.getState().changeLanguage("en", false);
  await masksLoaded();
  state.store.setState({ ...settings, project: record, loadedSession: true });
  return { bridge: state.bridge, store: state.store };
}

/** Everything below the work tree: paths, and the text of every JSON, language and text file. */
function workTree(bridge: FakeBridge) {
  const paths = bridge.fs
    .paths()
    .filter((p) => p.startsWith(`${OUT}/`))
    .map((p) => p.slice(OUT.length + 1));
  const texts: Record<string, string> = {};
  for (const p of paths) if (/\.(json|lang|txt)$/.test(p)) texts[p] = bridge.fs.readText(`${OUT}/${p}`);
  return { paths, texts };
}

/** Runs `packageProject` with the save dialog answering `archivePath` (null: cancelled). */
async function runPackaging(forced = false, archivePath: string | null = `${FAKE_DOWNLOADS}/package.zip`) {
  const { bridge, store } = state;
  bridge!.dialogAnswers.save = archivePath;
  await store!.getState().packageProject(forced);
  return summary();
}

function summary() {
  const { bridge, store } = state;
  const { packaging, packagingError, packagingRunning, outputZipFile, outputLogs } = store!.getState();
  return {
    flags: { packaging, packagingError, packagingRunning, outputZipFile },
    ...workTree(bridge!),
    toasts: [...shownToasts],
    logs: outputLogs.map((line) => line.message),
    calls: bridge!.commands(),
    packagePack: bridge!.callsTo("package_pack").map((call) => call.args),
    project: JSON.parse(JSON.stringify(store!.getState().project, (key, value) => (key === "file" ? undefined : value))),
  };
}

/** The alpha of a pixel of a PNG in the work tree. */
async function alphaAt(relative: string, x: number, y: number): Promise<number> {
  const decoded = await helpers.decode(new Blob([state.bridge!.fs.readBytes(`${OUT}/${relative}`) as Uint8Array<ArrayBuffer>]));
  return decoded.rgba![(y * decoded.width + x) * 4 + 3];
}

/** Makes the stand-in refuse to write files whose path ends with `suffix`; other writes go on. */
function failWritesEndingWith(suffix: string) {
  const bridge = state.bridge!;
  bridge.handle("plugin:fs|write_file", (_args, call) => {
    const target = decodeURIComponent(call.headers.path);
    if (target.endsWith(suffix)) throw `Permission denied (os error 13): ${target}`;
    bridge.fs.writeFile(target, call.args as Uint8Array);
    return null;
  });
}

/** Holds the save dialog open until `releaseSaveDialog` answers it. */
function holdSaveDialog() {
  let answer: (path: string | null) => void = () => {};
  state.bridge!.handle("plugin:dialog|save", () => new Promise<string | null>((resolve) => (answer = resolve)));
  return (path: string | null) => answer(path);
}

Object.assign((window as unknown as { kv: object }).kv, {
  failWritesEndingWith,
  holdSaveDialog,
  completeProject,
  openRun,
  runPackaging,
  summary,
  alphaAt,
  configureUuidService,
  state,
  OUT,
});
