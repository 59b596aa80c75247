// Shared set-up of the import's store tests: sources placed on the fake host, runs through the store.
import { readdirSync, readFileSync, statSync } from "node:fs";
import path from "node:path";
import { toast } from "sonner";
import { vi } from "vitest";
import { FAKE_DOWNLOADS, type FakeBridge, type FakeBridgeOptions } from "@/host/fake-bridge";
import { configureUuidService } from "@/store/uuid-service";
import { zipOf, type ExpectedParts, type FileTree } from "@/import/fixtures/layouts";
import { resetSteps, storeWithSession } from "@/tests/store/test-support";
import type { createAppStore } from "@/app-store/app-store";
import type { ImportKind, PackPart, Project, SkinPack } from "@/store/model/types";

export type Store = ReturnType<typeof createAppStore>;

/** A store with a loaded session on the fake host, the UUID service off. */
export async function startImportStore(options: FakeBridgeOptions = {}): Promise<{ bridge: FakeBridge; store: Store }> {
  // The toasts wait for a frame, which the page has and Node has not.
  vi.stubGlobal("requestAnimationFrame", (callback: () => void) => setTimeout(callback, 0));
  vi.stubGlobal("cancelAnimationFrame", (id: ReturnType<typeof setTimeout>) => clearTimeout(id));
  resetSteps();
  configureUuidService("");
  return storeWithSession(options);
}

export function stopImportStore(bridge: FakeBridge): void {
  bridge.uninstall();
  toast.dismiss();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
}

/** The real sample content beside the repository; tests that need it skip, saying so, when it is absent. */
import { SHARED_FIXTURES } from "@/tests/support/shared-fixtures.mjs";
export { HAVE_SHARED_FIXTURES, SHARED_FIXTURES, SHARED_FIXTURES_ABSENT } from "@/tests/support/shared-fixtures.mjs";

/** Writes an archive or a folder tree into the fake host's Downloads folder; gives its path. */
export async function placeSource(bridge: FakeBridge, name: string, kind: "archive" | "folder", files: FileTree, order?: string[]): Promise<string> {
  const sourcePath = `${FAKE_DOWNLOADS}/${name}`;
  if (kind === "archive") bridge.fs.writeFile(sourcePath, await zipOf(files, order));
  else for (const [file, content] of Object.entries(files)) bridge.fs.writeFile(`${sourcePath}/${file}`, content);
  return sourcePath;
}

/** A real file or folder of the shared samples, placed on the fake host as it is on disk. */
export function placeSample(bridge: FakeBridge, relative: string): string {
  const from = path.join(SHARED_FIXTURES, relative);
  const sourcePath = `${FAKE_DOWNLOADS}/${path.basename(relative)}`;
  const copy = (source: string, target: string) => {
    if (statSync(source).isDirectory()) for (const name of readdirSync(source)) copy(path.join(source, name), `${target}/${name}`);
    else bridge.fs.writeFile(target, new Uint8Array(readFileSync(source)));
  };
  copy(from, sourcePath);
  return sourcePath;
}

/** Picks the source in the (fake) open dialog and runs the import as the dialog does. */
export async function importThrough(store: Store, bridge: FakeBridge, sourcePath: string, folder: boolean, kind: ImportKind = "NORMAL") {
  bridge.dialogAnswers.open = sourcePath;
  const opened = await store.getState().openFileOrFolder(kind, folder);
  if (!opened) return { opened, result: null };
  return { opened, result: await store.getState().importPack(kind) };
}

const nameOf = (part: PackPart | SkinPack | undefined | null) => (part ? (part.texts[part.defaultLangIndex]?.packName ?? "") : undefined);

/** The parts of a project with the name each one's default language gives. */
export function partNames(project: Project | null): ExpectedParts {
  const found: ExpectedParts = {
    world: nameOf(project?.worldPack?.world),
    dynamicWorld: nameOf(project?.dynamicWorldPack?.world),
    worldBehaviorPack: nameOf(project?.worldPack?.behaviorPack ?? project?.dynamicWorldPack?.behaviorPack),
    worldResourcePack: nameOf(project?.worldPack?.resourcePack ?? project?.dynamicWorldPack?.resourcePack),
    addonBehaviorPack: nameOf(project?.addonPack?.behaviorPack),
    addonResourcePack: nameOf(project?.addonPack?.resourcePack),
    texturePack: nameOf(project?.texturePack),
    skinPack: nameOf(project?.skinPack),
  };
  return Object.fromEntries(Object.entries(found).filter(([, name]) => name !== undefined));
}

/** The last copy or extraction the page asked the host for. */
export function workTreeCall(bridge: FakeBridge) {
  const call = bridge.calls.filter((c) => ["copy_folder_command", "decompress_zip_file", "decompress_addon_zip_file"].includes(c.command)).at(-1);
  return call ? { command: call.command, args: call.args as Record<string, unknown> } : null;
}
