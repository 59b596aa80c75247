// The three manifest tests of the analysis: behaviour pack, resource pack, dynamic world.
import { LogManager } from "@/diagnostics";
import type { ImportArchive } from "./archive";
import { parsePackJson } from "./pack-json";
import { readSourceText } from "./source-files";

interface ManifestShape {
  modules?: unknown;
  header?: { allow_random_seed?: unknown };
}

interface PackCheck {
  /** A manifest with a module of one of these types is a pack of the kind. */
  moduleTypes: readonly string[];
  contentLine: string;
  errorLine: string;
}

// The game takes a pack with a "script" module for a behaviour pack, as one with a "data" module.
const BEHAVIOR_PACK: PackCheck = {
  moduleTypes: ["data", "script"],
  contentLine: "|ANALYZE| Behavior Pack Manifest Content",
  errorLine: "[checking] [checkForBehaviorPack] → Error checking behavior pack: ",
};

const RESOURCE_PACK: PackCheck = {
  moduleTypes: ["resources"],
  contentLine: "|ANALYZE| Resource Pack Manifest Content",
  errorLine: "[checking] [checkForResourcePack] → Error checking resource pack: ",
};

/** A missing archive entry gives false without a log line; every other failure is logged. */
async function checkPack(check: PackCheck, archive: ImportArchive | null, name: string, sourcePath: string): Promise<boolean> {
  try {
    const text = await readSourceText(archive, name, sourcePath);
    if (text === null) return false;
    void LogManager.warn(check.contentLine, text);
    const { modules } = parsePackJson(text) as ManifestShape;
    if (!Array.isArray(modules)) throw new Error("The manifest has no modules list");
    return modules.some((module: unknown) => check.moduleTypes.includes((module as { type?: unknown } | null)?.type as string));
  } catch (error) {
    void LogManager.error(check.errorLine, error);
    return false;
  }
}

export function checkForBehaviorPack(archive: ImportArchive | null, name: string, sourcePath: string): Promise<boolean> {
  return checkPack(BEHAVIOR_PACK, archive, name, sourcePath);
}

/** A pack in a "behavior_packs/" folder is a behaviour pack whatever its modules list; any other by its modules. */
export async function isBehaviorPackManifest(archive: ImportArchive | null, name: string, sourcePath: string): Promise<boolean> {
  return inBehaviorPacksFolder(name) || checkForBehaviorPack(archive, name, sourcePath);
}

/** The manifest lies in a pack folder of its own inside a "behavior_packs/" folder. */
function inBehaviorPacksFolder(name: string): boolean {
  return /(^|\/)behavior_packs\/[^/]+\/manifest\.json$/.test(name);
}

export function checkForResourcePack(archive: ImportArchive | null, name: string, sourcePath: string): Promise<boolean> {
  return checkPack(RESOURCE_PACK, archive, name, sourcePath);
}

const SKIN_PACK: PackCheck = {
  moduleTypes: ["skin_pack"],
  contentLine: "|ANALYZE| Skin Pack Manifest Content",
  errorLine: "[checking] [checkForSkinPack] → Error checking skin pack: ",
};

export function checkForSkinPack(archive: ImportArchive | null, name: string, sourcePath: string): Promise<boolean> {
  return checkPack(SKIN_PACK, archive, name, sourcePath);
}

export async function checkForDynamicWorld(archive: ImportArchive | null, name: string, sourcePath: string): Promise<boolean> {
  try {
    const text = await readSourceText(archive, name, sourcePath);
    if (text === null) return false;
    return Boolean((parsePackJson(text) as ManifestShape).header?.allow_random_seed);
  } catch (error) {
    void LogManager.error("[checking] [checkForDynamicWorld] → Error checking dynamic world: ", error);
    return false;
  }
}
