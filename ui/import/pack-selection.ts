// One behaviour pack and one resource pack per project: content holding more keeps the first of each kind
// in the source's order, and the folders of the others take no part in the import.
import type { LeftOutPack, PackAnalysis } from "@/store/model/types";
import type { ImportArchive } from "./archive";
import { containingFolder } from "./entry-names";
import { isWorldFile } from "./initial-layout";
import { checkForBehaviorPack, checkForResourcePack } from "./manifest-checks";

export interface PackSelection {
  /** The entry names without those of the packs left out. */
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

/**
 * The pack folders of the content, outermost only (a manifest inside another pack's folder belongs to that
 * pack), each with its kind, in the source's order.
 */
async function packFolders(names: readonly string[], archive: ImportArchive | null, sourcePath: string): Promise<LeftOutPack[]> {
  const manifests = names.filter(isManifest);
  const folders = new Set(manifests.map(containingFolder));
  const packs: LeftOutPack[] = [];
  for (const name of manifests) {
    const folder = containingFolder(name);
    if (liesInAnotherPack(folder, folders)) continue;
    if (await checkForBehaviorPack(archive, name, sourcePath)) packs.push({ kind: "behaviorPack", folder });
    else if (await checkForResourcePack(archive, name, sourcePath)) packs.push({ kind: "resourcePack", folder });
  }
  return packs;
}

/**
 * Keeps the first behaviour pack and the first resource pack of content that is no world; the entries of
 * every other pack's folder are dropped from the names. A world keeps its packs as they are.
 */
export async function selectPacks(names: readonly string[], archive: ImportArchive | null, sourcePath: string): Promise<PackSelection> {
  if (names.some(isWorldFile)) return { names: [...names], leftOutPacks: [] };
  const packs = await packFolders(names, archive, sourcePath);
  const kept = new Set<LeftOutPack["kind"]>();
  const leftOutPacks = packs.filter((pack) => {
    if (kept.has(pack.kind)) return true;
    kept.add(pack.kind);
    return false;
  });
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
