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
  moduleType: string;
  contentLine: string;
  errorLine: string;
}

const BEHAVIOR_PACK: PackCheck = {
  moduleType: "data",
  contentLine: "|ANALYZE| Behavior Pack Manifest Content",
  errorLine: "[checking] [checkForBehaviorPack] → Error checking behavior pack: ",
};

const RESOURCE_PACK: PackCheck = {
  moduleType: "resources",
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
    return modules.some((module: unknown) => (module as { type?: unknown } | null)?.type === check.moduleType);
  } catch (error) {
    void LogManager.error(check.errorLine, error);
    return false;
  }
}

export function checkForBehaviorPack(archive: ImportArchive | null, name: string, sourcePath: string): Promise<boolean> {
  return checkPack(BEHAVIOR_PACK, archive, name, sourcePath);
}

export function checkForResourcePack(archive: ImportArchive | null, name: string, sourcePath: string): Promise<boolean> {
  return checkPack(RESOURCE_PACK, archive, name, sourcePath);
}

const SKIN_PACK: PackCheck = {
  moduleType: "skin_pack",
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
