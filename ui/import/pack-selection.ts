// One behaviour pack and one resource pack per project: content holding more keeps the first behaviour pack
// in the source's order and the resource pack it depends on (else the first one); the folders of the others,
// and folders beside them that hold no manifest, take no part in the import.
import type { LeftOutPack, PackAnalysis } from "@/store/model/types";
import type { ImportArchive } from "./archive";
import { containingFolder } from "./entry-names";
import { isWorldFile } from "./initial-layout";
import { checkForResourcePack, isBehaviorPackManifest } from "./manifest-checks";
import { parsePackJson } from "./pack-json";
import { readSourceText } from "./source-files";

export interface PackSelection {
  /** The entry names without those of the packs and folders left out. */
  names: string[];
  leftOutPacks: LeftOutPack[];
}

const isManifest = (name: string) => name === "manifest.json" || name.endsWith("/manifest.json");

/** True when a folder above `folder` holds a manifest too ("" is the top, above every other folder). */
function liesInAnotherPack(folder: string, manifestFolders: ReadonlySet<string>): boolean {
  if (folder === "") return false;
  if (manifestFolders.has("")) return true;
  for (let cut = folder.lastIndexOf("/"); cut > 0; cut = folder.lastIndexOf("/", cut - 1)) {
    if (manifestFolders.has(folder.slice(0, cut))) return true;
  }
  return false;
}

interface FoundPack extends LeftOutPack {
  /** The pack's own uuid, and the uuids its dependencies name. */
  uuid: string;
  dependsOn: string[];
}

interface ManifestIds {
  header?: { uuid?: unknown };
  dependencies?: unknown;
}

/** The uuid and the dependencies' uuids of a manifest; none where it cannot be read. */
async function manifestIds(archive: ImportArchive | null, name: string, sourcePath: string): Promise<Pick<FoundPack, "uuid" | "dependsOn">> {
  try {
    const text = await readSourceText(archive, name, sourcePath);
    const manifest = (text === null ? {} : parsePackJson(text)) as ManifestIds;
    const uuid = typeof manifest.header?.uuid === "string" ? manifest.header.uuid.toLowerCase() : "";
    const dependencies = Array.isArray(manifest.dependencies) ? (manifest.dependencies as { uuid?: unknown }[]) : [];
    return { uuid, dependsOn: dependencies.flatMap((dependency) => (typeof dependency?.uuid === "string" ? [dependency.uuid.toLowerCase()] : [])) };
  } catch {
    return { uuid: "", dependsOn: [] };
  }
}

/**
 * The pack folders of the content, outermost only (a manifest inside another pack's folder belongs to that
 * pack), each with its kind, in the source's order.
 */
async function packFolders(manifests: readonly string[], archive: ImportArchive | null, sourcePath: string): Promise<FoundPack[]> {
  const folders = new Set(manifests.map(containingFolder));
  const packs: FoundPack[] = [];
  for (const name of manifests) {
    const folder = containingFolder(name);
    if (liesInAnotherPack(folder, folders)) continue;
    let kind: LeftOutPack["kind"] | null = null;
    if (await isBehaviorPackManifest(archive, name, sourcePath)) kind = "behaviorPack";
    else if (await checkForResourcePack(archive, name, sourcePath)) kind = "resourcePack";
    if (kind) packs.push({ kind, folder, ...(await manifestIds(archive, name, sourcePath)) });
  }
  return packs;
}

/** The behaviour pack and the resource pack a project keeps. */
function keptPacks(packs: readonly FoundPack[]): Set<FoundPack> {
  const behaviorPack = packs.find((pack) => pack.kind === "behaviorPack");
  const resourcePacks = packs.filter((pack) => pack.kind === "resourcePack");
  // A behaviour pack shipped without the resource pack it names would not load as its maker wrote it.
  const resourcePack = resourcePacks.find((pack) => pack.uuid !== "" && behaviorPack?.dependsOn.includes(pack.uuid)) ?? resourcePacks[0];
  return new Set([behaviorPack, resourcePack].filter((pack): pack is FoundPack => pack !== undefined));
}

const KIND_FOLDERS = ["behavior_packs", "resource_packs"];
const ART_FOLDERS = ["Marketing Art", "Store Art"];

/**
 * The folders beside the packs that hold no manifest at all ("common/", "behavior_packs/shared/"): they are
 * no pack, and extracted they would stand in the submission as if they were.
 */
function foldersWithoutManifest(names: readonly string[], manifestFolders: ReadonlySet<string>): string[] {
  const found: string[] = [];
  for (const name of names) {
    const segments = name.split("/");
    const depth = KIND_FOLDERS.includes(segments[0]) ? 2 : 1;
    if (segments.length <= depth || ART_FOLDERS.includes(segments[0])) continue;
    const folder = segments.slice(0, depth).join("/");
    if (found.includes(folder)) continue;
    const holdsManifest = [...manifestFolders].some((manifestFolder) => manifestFolder === folder || manifestFolder.startsWith(`${folder}/`));
    if (!holdsManifest) found.push(folder);
  }
  return found;
}

/**
 * Keeps one behaviour pack and one resource pack of content that is no world; the entries of every other
 * pack's folder, and of the folders beside them without a manifest, are dropped from the names. A world and
 * the submission layout keep their content as it is.
 */
export async function selectPacks(names: readonly string[], archive: ImportArchive | null, sourcePath: string): Promise<PackSelection> {
  if (names.some(isWorldFile)) return { names: [...names], leftOutPacks: [] };
  const manifests = names.filter(isManifest);
  const packs = await packFolders(manifests, archive, sourcePath);
  const kept = keptPacks(packs);
  const leftOutPacks: LeftOutPack[] = packs.filter((pack) => !kept.has(pack)).map(({ kind, folder }) => ({ kind, folder }));
  const manifestFolders = new Set(manifests.map(containingFolder));
  if (packs.length > 0 && !manifestFolders.has("") && !names.some((name) => name.includes("Content/"))) {
    for (const folder of foldersWithoutManifest(names, manifestFolders)) leftOutPacks.push({ kind: "folder", folder });
  }
  if (leftOutPacks.length === 0) return { names: [...names], leftOutPacks };
  const dropped = (name: string) => leftOutPacks.some((pack) => name.startsWith(`${pack.folder}/`));
  return { names: names.filter((name) => !dropped(name)), leftOutPacks };
}

/**
 * Each pack takes the language files inside the folder of its own manifest, whichever
 * pack the name rules gave them to: a folder whose name holds the other's ("Pack" and "Pack RP") or a
 * third folder never lends a pack its texts. A pack whose manifest lies at the top keeps what it was given.
 */
export function assignOwnTexts(analysis: PackAnalysis): void {
  const packs = [analysis.behaviorPack, analysis.resourcePack].filter((pack) => pack.manifest.includes("/"));
  const texts = [...new Set(packs.flatMap((pack) => pack.textFiles))];
  for (const pack of packs) {
    const folder = `${containingFolder(pack.manifest)}/`;
    pack.textFiles = texts.filter((name) => name.startsWith(folder));
  }
}
