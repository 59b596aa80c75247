// Game-version defaults laid over a world pack when its page is entered and after each edit.
import { newWorldPack, type PackPart, type Project, type WorldPack } from "@/store";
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

/** The part with its outdated engine version replaced, in new records; the same part when it is not outdated. */
function renewedPart<P extends PackPart | undefined>(part: P, member: "base_game_version" | "min_engine_version", latest: number[]): P {
  const header = part?.manifest?.header;
  if (!part || !header || !isOutdated(header[member])) return part;
  return { ...part, manifest: { ...part.manifest, header: { ...header, [member]: [...latest] } } };
}

/** The pack that the world pages' defaults are laid over: the world pack, else the dynamic world pack. */
const defaultsHolder = (project: Project) => (project.worldPack ? "worldPack" : "dynamicWorldPack");

/**
 * The project with the outdated engine versions of its world's manifests replaced by the latest, as
 * a new record; the same project when there is no latest version, no world, or nothing outdated.
 */
export function withRenewedEngineVersions(project: Project, latest: number[] | undefined): Project {
  const holder = defaultsHolder(project);
  const pack = project[holder];
  if (!latest || !pack?.world) return project;
  const renewed: WorldPack = { ...pack, world: renewedPart(pack.world, "base_game_version", latest) };
  if (pack.resourcePack) renewed.resourcePack = renewedPart(pack.resourcePack, "min_engine_version", latest);
  if (pack.behaviorPack) renewed.behaviorPack = renewedPart(pack.behaviorPack, "min_engine_version", latest);
  const same = renewed.world === pack.world && renewed.resourcePack === pack.resourcePack && renewed.behaviorPack === pack.behaviorPack;
  return same ? project : { ...project, [holder]: renewed };
}

/** A world that stands in for one not brought in yet, on the latest game version. */
function placeholderWorld(latest: number[]): PackPart {
  const world = newWorldPack().world!;
  world.manifest.header.base_game_version = [...latest];
  return world;
}

/**
 * The members to lay over the project's world pack (else its dynamic world pack): its parts with
 * outdated engine versions renewed, or a placeholder world for a pack without a world. The project
 * is left as it is; without a latest version nothing changes.
 */
export function applyDefaultValues(project: Project, latest: number[] | undefined): Partial<WorldPack> {
  const pack = project[defaultsHolder(project)];
  if (!latest) return {};
  if (!pack?.world) return { world: placeholderWorld(latest) };
  const renewed = withRenewedEngineVersions(project, latest)[defaultsHolder(project)]!;
  const members: Partial<WorldPack> = { world: renewed.world };
  if (renewed.resourcePack) members.resourcePack = renewed.resourcePack;
  if (renewed.behaviorPack) members.behaviorPack = renewed.behaviorPack;
  return members;
}
