// Manifest readers of the imported parts: the stored manifest with its gaps filled, or a default one.
import { LogManager } from "@/diagnostics";
import type { Manifest } from "@/store/model/types";
import type { ImportArchive } from "./archive";
import { parsePackJson } from "./pack-json";
import { readSourceText } from "./source-files";

/** The two UUIDs drawn for a part: the header's and the modules'. */
export type PartUuids = readonly string[];

/** The header members every default manifest but the skin pack's begins with, in order. */
const namedHeader = (uuid: string) => ({ name: "pack.name", description: "pack.description", uuid, version: [1, 0, 0] });

function defaultWorldManifest([u0, u1]: PartUuids, dynamic: boolean): Manifest {
  return {
    format_version: 2,
    header: {
      ...namedHeader(u0),
      base_game_version: [1, 20, 0],
      lock_template_options: true,
      ...(dynamic ? { allow_random_seed: true } : {}),
    },
    modules: [{ type: "world_template", uuid: u1, version: [1, 0, 0] }],
    metadata: {},
  };
}

function defaultPackManifest([u0, u1]: PartUuids, moduleType: "data" | "resources"): Manifest {
  return {
    format_version: 2,
    header: { ...namedHeader(u0), min_engine_version: [1, 20, 0] },
    modules: [{ type: moduleType, uuid: u1, version: [1, 0, 0] }],
    dependencies: [],
    metadata: {},
  };
}

function defaultSkinPackManifest([u0, u1]: PartUuids): Manifest {
  return {
    format_version: 1,
    header: { name: "Default Skin Pack", uuid: u0, version: [1, 0, 0] },
    modules: [{ version: [1, 0, 0], type: "skin_pack", uuid: u1 }],
    metadata: {},
  };
}

async function readManifest(archive: ImportArchive | null, path: string, sourcePath: string, missing: string): Promise<Manifest> {
  const text = await readSourceText(archive, path, sourcePath);
  if (text === null) throw new Error(missing);
  const manifest = parsePackJson(text) as Manifest;
  if (typeof manifest?.header !== "object" || manifest.header === null) throw new Error("The manifest has no header");
  return manifest;
}

/** Fills an empty header uuid, name and description, and every module without a uuid. */
function fillGaps(manifest: Manifest, [u0, u1]: PartUuids): Manifest {
  const { header } = manifest;
  if (!header.uuid) header.uuid = u0;
  if (!header.name) header.name = "pack.name";
  if (!header.description) header.description = "pack.description";
  for (const module of Array.isArray(manifest.modules) ? manifest.modules : []) {
    if (!module.uuid) module.uuid = u1;
  }
  return manifest;
}

/** The world's manifest (the dynamic world's with `dynamic`). */
export async function extractManifest(archive: ImportArchive | null, path: string, uuids: PartUuids, sourcePath: string, dynamic = false): Promise<Manifest> {
  try {
    return fillGaps(await readManifest(archive, path, sourcePath, `Manifest file not found: ${path}`), uuids);
  } catch (error) {
    const line = dynamic ? "[importing] [extractManifest] → Error importing world pack" : "[importing] [extractManifest] → Error importing world pack manifest";
    void LogManager.error(line, error);
    return defaultWorldManifest(uuids, dynamic);
  }
}

export async function extractBehaviorManifest(archive: ImportArchive | null, path: string, uuids: PartUuids, sourcePath: string): Promise<Manifest> {
  try {
    return fillGaps(await readManifest(archive, path, sourcePath, `Manifest file not found: ${path}`), uuids);
  } catch (error) {
    void LogManager.error("[importing] [extractBehaviorManifest] → Error importing behavior pack manifest", error);
    return defaultPackManifest(uuids, "data");
  }
}

export async function extractResourceManifest(archive: ImportArchive | null, path: string, uuids: PartUuids, sourcePath: string): Promise<Manifest> {
  try {
    return fillGaps(await readManifest(archive, path, sourcePath, "Manifest file not found"), uuids);
  } catch (error) {
    void LogManager.error("[importing] [extractResourceManifest] → Error importing resource pack manifest", error);
    return defaultPackManifest(uuids, "resources");
  }
}

/** The skin pack's manifest: only the header uuid, the first module's uuid and the name are filled. */
export async function extractSkinPackManifest(archive: ImportArchive | null, path: string, uuids: PartUuids, sourcePath: string): Promise<Manifest> {
  try {
    const manifest = await readManifest(archive, path, sourcePath, `Manifest file not found: ${path}`);
    const [u0, u1] = uuids;
    if (!manifest.header.uuid) manifest.header.uuid = u0;
    const first = Array.isArray(manifest.modules) ? manifest.modules[0] : undefined;
    if (first && !first.uuid) first.uuid = u1;
    if (!manifest.header.name) manifest.header.name = "pack.name";
    return manifest;
  } catch {
    return defaultSkinPackManifest(uuids);
  }
}
