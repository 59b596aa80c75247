// Game-version defaults laid over a world pack when its page is entered and after each edit.
import { newWorldPack, type Manifest, type PackPart, type Project, type WorldPack } from "@/store";
import { parseVersionText } from "../version-text";

/** The newest game version of the store's list (newest first), or undefined while it is empty. */
export function latestGameVersion(versions: readonly { value: string }[]): number[] | undefined {
  const newest = versions[0]?.value;
  return newest === undefined ? undefined : (parseVersionText(newest) ?? undefined);
}

/** 1, N, 0 with N below 17: the versions of old templates that the latest version replaces. */
function isOutdated(version: unknown): boolean {
  return Array.isArray(version) && version.length >= 3 && version[0] === 1 && typeof version[1] === "number" && version[1] < 17 && version[2] === 0;
}

function renewEngineVersion(manifest: Manifest | undefined, member: "base_game_version" | "min_engine_version", latest: number[]) {
  if (manifest?.header && isOutdated(manifest.header[member])) manifest.header[member] = [...latest];
}

/** A world that stands in for one not brought in yet, on the latest game version. */
function placeholderWorld(latest: number[]): PackPart {
  const world = newWorldPack().world!;
  world.manifest.header.base_game_version = [...latest];
  return world;
}

/**
 * The members to lay over the project's world pack (else its dynamic world pack). Outdated
 * engine versions of its manifests are replaced in place; a pack without a world gets a
 * placeholder world. Without a latest version nothing changes.
 */
export function applyDefaultValues(project: Project, latest: number[] | undefined): Partial<WorldPack> {
  const pack = project.worldPack ?? project.dynamicWorldPack;
  if (!latest) return {};
  if (!pack?.world) return { world: placeholderWorld(latest) };
  renewEngineVersion(pack.world.manifest, "base_game_version", latest);
  renewEngineVersion(pack.resourcePack?.manifest, "min_engine_version", latest);
  renewEngineVersion(pack.behaviorPack?.manifest, "min_engine_version", latest);
  const members: Partial<WorldPack> = { world: pack.world };
  if (pack.resourcePack) members.resourcePack = pack.resourcePack;
  if (pack.behaviorPack) members.behaviorPack = pack.behaviorPack;
  return members;
}
