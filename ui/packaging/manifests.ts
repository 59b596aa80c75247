// Completing the manifests of a pack before they are written: uuids, versions and the
// dependency between a behaviour pack and its resource pack.
import type { AddonPack, Manifest, ManifestDependency, ManifestModule, PackPart, WorldPack } from "@/store/model";
import type { UuidPool } from "./uuids";
import { normalizeVersion, writtenVersion } from "./versions";

type Dependency = ManifestDependency & Record<string, unknown>;

/**
 * Dependencies with a uuid are kept once per uuid (the first one); script-module entries are kept
 * once per `module_name` (the last one, in the first one's place). Versions stay exactly as they
 * came: "2.0.0-beta" names the script module the pack was written for. Entries whose uuid is empty
 * point at no pack and are dropped.
 */
export function dedupeManifestDependencies(dependencies: readonly Dependency[]): Dependency[] {
  const kept = new Map<string, Dependency>();
  for (const dependency of dependencies) {
    if ("uuid" in dependency) {
      const key = `uuid:${String(dependency.uuid).toLowerCase()}`;
      if (dependency.uuid === "" || kept.has(key)) continue;
      kept.set(key, dependency);
    } else {
      kept.set(`module:${String(dependency.module_name)}`, dependency);
    }
  }
  return [...kept.values()];
}

/** Adds the partner pack, at the version it is written with, to a manifest's dependencies, keeping every other entry. */
function dependOn(manifest: Manifest, partner: Manifest): void {
  const uuid = partner.header.uuid ?? "";
  const version = writtenVersion(partner.header.version, partner.format_version, "version");
  const dependencies = [...((manifest.dependencies ?? []) as Dependency[])];
  const at = dependencies.findIndex((entry) => "uuid" in entry && String(entry.uuid).toLowerCase() === uuid.toLowerCase());
  if (at >= 0) dependencies[at] = { ...dependencies[at], uuid, version };
  else dependencies.unshift({ uuid, version });
  manifest.dependencies = dedupeManifestDependencies(dependencies.filter((entry) => !("uuid" in entry) || entry.uuid !== manifest.header.uuid));
}

/** Versions as the manifest's format writes them: texts it takes as they stand, the rest as lists. */
function normalizeHeaderVersions(manifest: Manifest, keys: readonly ("version" | "min_engine_version" | "base_game_version")[]): void {
  const header = manifest.header;
  const format = manifest.format_version;
  for (const key of keys) if (header[key] !== undefined) header[key] = writtenVersion(header[key], format, key);
  if (!Array.isArray(manifest.modules)) throw new Error("The manifest has no modules");
  for (const module of manifest.modules) if (module.version !== undefined) module.version = writtenVersion(module.version, format, "module");
}

/** Every module keeps its uuid while it is valid and the run has not used it; others get one. */
function assignModuleUuids(modules: ManifestModule[], uuids: UuidPool): void {
  for (const module of modules) module.uuid = uuids.keepOrDraw(module.uuid);
}

async function fixWorldManifest(manifest: Manifest, uuids: UuidPool): Promise<void> {
  const header = manifest.header;
  const first = manifest.modules?.[0];
  const keep = uuids.canKeep(header.uuid) && (!first || (uuids.canKeep(first.uuid) && first.uuid.toLowerCase() !== header.uuid!.toLowerCase()));
  if (keep) {
    uuids.claim(header.uuid);
    uuids.claim(first?.uuid);
  } else {
    await uuids.prepare(2);
    header.uuid = uuids.draw();
    if (first) first.uuid = uuids.draw();
  }
  assignModuleUuids(manifest.modules?.slice(1) ?? [], uuids);
  normalizeHeaderVersions(manifest, ["version", "base_game_version"]);
}

async function fixPackManifest(manifest: Manifest, uuids: UuidPool): Promise<void> {
  await uuids.prepare(2);
  manifest.header.uuid = uuids.keepOrDraw(manifest.header.uuid);
  assignModuleUuids(manifest.modules ?? [], uuids);
  normalizeHeaderVersions(manifest, ["version", "min_engine_version"]);
}

/**
 * Completes the manifests of a world pack or an add-on in place: valid, distinct uuids
 * (drawn from the UUID service, made locally where it gives none), versions as lists of whole
 * numbers, and the behaviour and resource packs depending on each other.
 */
export async function fixPackManifests(pack: WorldPack | AddonPack, uuids: UuidPool): Promise<void> {
  const world: PackPart | undefined = "world" in pack ? pack.world : undefined;
  if (world) await fixWorldManifest(world.manifest, uuids);
  if (pack.behaviorPack) await fixPackManifest(pack.behaviorPack.manifest, uuids);
  if (pack.resourcePack) await fixPackManifest(pack.resourcePack.manifest, uuids);
  if (pack.behaviorPack && pack.resourcePack) {
    dependOn(pack.behaviorPack.manifest, pack.resourcePack.manifest);
    dependOn(pack.resourcePack.manifest, pack.behaviorPack.manifest);
  }
}

/** "world_behavior_packs.json" or "world_resource_packs.json" of a world's pack. */
export function worldPackList(part: PackPart): { version: number[]; pack_id: string }[] {
  return [{ version: normalizeVersion(part.manifest.header.version), pack_id: part.manifest.header.uuid ?? "" }];
}
