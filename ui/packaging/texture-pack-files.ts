// The "manifest.json" of a texture pack as the submission carries it.
import type { Manifest, ManifestDependency, ManifestModule, Project, WorldPack } from "@/store/model";
import type { UuidPool } from "./uuids";
import { writtenVersion } from "./versions";

function moduleRecord(module: ManifestModule, type: string, uuid: string, formatVersion: unknown) {
  return { version: writtenVersion(module.version, formatVersion, "module"), type, uuid };
}

/** The header uuids (lower case) of the world packs that a submission may ship beside its texture pack. */
export function shippedPackUuids(project: Project): Set<string> {
  const packs: (WorldPack | null | undefined)[] = [project.worldPack, project.dynamicWorldPack];
  const parts = packs.flatMap((pack) => (pack ? [pack.world, pack.behaviorPack, pack.resourcePack] : []));
  return new Set(parts.flatMap((part) => (part?.manifest?.header?.uuid ? [part.manifest.header.uuid.toLowerCase()] : [])));
}

/** A dependency on a pack the archive does not hold makes the game refuse the pack; engine modules stay. */
function shippedDependencies(dependencies: readonly ManifestDependency[], shipped: ReadonlySet<string>): ManifestDependency[] {
  return dependencies.filter((entry) => !("uuid" in entry) || shipped.has(String(entry.uuid).toLowerCase()));
}

/**
 * The texture pack's manifest. Further modules that repeat an earlier further module's uuid
 * are written once; one whose uuid is invalid or already used in the manifest gets a fresh one.
 */
export function texturePackManifest(stored: Manifest, [headerUuid, moduleUuid]: [string, string], uuids: UuidPool, shipped: ReadonlySet<string>) {
  const [first, ...further] = stored.modules ?? [];
  const seen = new Set<string>();
  const furtherModules = further
    .filter((module) => {
      const key = String(module.uuid).toLowerCase();
      if (seen.has(key)) return false;
      seen.add(key);
      return true;
    })
    .map((module) => moduleRecord(module, module.type, uuids.keepOrDraw(module.uuid), stored.format_version));
  const formatVersion = stored.format_version;
  const min = stored.header.min_engine_version;
  return {
    header: {
      name: "pack.name",
      uuid: headerUuid,
      version: writtenVersion(stored.header.version, formatVersion, "version"),
      description: "pack.description",
      min_engine_version: min === undefined ? undefined : writtenVersion(min, formatVersion, "min_engine_version"),
    },
    modules: [moduleRecord(first ?? { type: "resources", uuid: moduleUuid, version: [] }, "resources", moduleUuid, formatVersion), ...furtherModules],
    format_version: formatVersion === undefined || formatVersion === null ? undefined : Math.max(formatVersion, 2),
    dependencies: shippedDependencies(stored.dependencies ?? [], shipped),
    metadata: stored.metadata,
  };
}
