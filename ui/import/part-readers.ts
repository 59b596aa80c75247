// The part readers: turn the paths the analysis recorded into the parts of a project.
import { LogManager } from "@/diagnostics";
import type { AnalysedPackFolder, ImportType, KeptArchive, Manifest, PackAnalysis, PackPart, SkinPack } from "@/store/model/types";
import { getDefaultLangIndex } from "@/store/texts";
import { getUUIDs } from "@/store/uuid-service";
import type { ImportArchive } from "./archive";
import { containingFolder } from "./entry-names";
import { extractBehaviorManifest, extractManifest, extractResourceManifest, extractSkinPackManifest, type PartUuids } from "./manifests";
import { extractSkinsJSON } from "./skins-json";
import { unsanitizedPath } from "./source-files";
import { readSkinTextFiles, readTextFiles, withManifestTexts } from "./text-files";

export interface ImporterResult<T = PackPart | SkinPack> {
  response: T | null;
  error: boolean;
  error_message: string;
}

/** Where a reader reads: the opened archive (null for a folder), the source's path and the prefix. */
export interface ReaderSource {
  archive: ImportArchive | null;
  prefix: string | null;
  sourcePath: string;
}

type WorldPaths = PackAnalysis["worldPackFilePaths"];
type SkinPaths = PackAnalysis["skinPackPaths"];

/** Entries the world's archive leaves out: its packs are parts of their own. */
const WORLD_LEFT_OUT = ["resource_packs/", "behavior_packs/"];
/** A dynamic world is generated anew; its saved world data stays out. */
const DYNAMIC_WORLD_LEFT_OUT = ["db/"];

const asFolder = (path: string) => (path === "" || path.endsWith("/") ? path : `${path}/`);

/**
 * The part's own archive: the source's entries below the part folder, without those holding a left-out
 * text, which the host extracts named relative to the part folder. Nothing is read here.
 */
export function getPackFile(archive: ImportArchive, partPath: string, leftOut: readonly string[]): KeptArchive {
  return archive.keptArchive(asFolder(partPath), leftOut);
}

const success = <T>(response: T): ImporterResult<T> => ({ response, error: false, error_message: "" });

function failure<T>(line: string, error: unknown): ImporterResult<T> {
  void LogManager.error(line, error);
  const message = error instanceof Error ? error.message : typeof error === "string" ? error : "";
  return { response: null, error: true, error_message: message || "Unknown error" };
}

const importTypeOf = (source: ReaderSource): ImportType => (source.archive ? "FILE" : "FOLDER");

type ManifestReader = (archive: ImportArchive | null, path: string, uuids: PartUuids, sourcePath: string) => Promise<Manifest>;

/** The steps every pack reader shares, in their order: UUIDs, manifest, texts, the part's own archive. */
async function readPart(
  source: ReaderSource,
  paths: { manifest: string; textFiles: string[]; path: string },
  readManifest: ManifestReader,
  leftOut: readonly string[],
  logReads = false,
): Promise<PackPart> {
  const { archive, prefix, sourcePath } = source;
  const uuids = await getUUIDs(2);
  const manifest = await readManifest(archive, await unsanitizedPath(paths.manifest, sourcePath, prefix, archive), uuids, sourcePath);
  const texts = withManifestTexts(await readTextFiles(archive, paths.textFiles, prefix, sourcePath, { logReads }), manifest.header);
  // A text that lied about its size condemns the whole archive, though its reader passed over it.
  if (archive?.refusal) throw archive.refusal;
  let file: KeptArchive | null = null;
  if (archive) {
    // The part's files lie beside its manifest; for add-ons and flat packs the recorded path names the
    // part's folder in the work tree, which the archive does not have.
    const folder = paths.manifest ? asFolder(containingFolder(paths.manifest)) : asFolder(paths.path);
    file = getPackFile(archive, await unsanitizedPath(folder, sourcePath, prefix, archive), leftOut);
  }
  return {
    manifest,
    texts,
    file,
    importType: importTypeOf(source),
    filePath: paths.path,
    defaultLangIndex: getDefaultLangIndex(texts),
  };
}

export async function importWorldPack(paths: WorldPaths, source: ReaderSource): Promise<ImporterResult<PackPart>> {
  try {
    return success(await readPart(source, paths, extractManifest, WORLD_LEFT_OUT));
  } catch (error) {
    return failure("[ERROR] [importer] [importWorldPack] → Error importing world pack", error);
  }
}

export async function importDynamicWorldPack(paths: WorldPaths, source: ReaderSource): Promise<ImporterResult<PackPart>> {
  const readDynamicManifest: ManifestReader = (archive, path, uuids, sourcePath) => extractManifest(archive, path, uuids, sourcePath, true);
  try {
    return success(await readPart(source, paths, readDynamicManifest, DYNAMIC_WORLD_LEFT_OUT));
  } catch (error) {
    return failure("[importing] [importDynamicWorldPack] → Error importing dynamic world pack", error);
  }
}

export async function importBehaviorPack(paths: AnalysedPackFolder, source: ReaderSource): Promise<ImporterResult<PackPart>> {
  try {
    const part = await readPart(source, paths, extractBehaviorManifest, [], true);
    return success({ ...part, folderName: paths.folderName });
  } catch (error) {
    return failure("[ERROR] [importer] [importBehaviorPack] → Error importing behavior pack", error);
  }
}

export async function importResourcePack(paths: AnalysedPackFolder, source: ReaderSource): Promise<ImporterResult<PackPart>> {
  try {
    const part = await readPart(source, paths, extractResourceManifest, [], true);
    return success({
      ...part,
      // Format 1 is raised to 2; a newer format (3 takes version texts) stays as the creator wrote it.
      manifest: { ...part.manifest, format_version: Math.max(2, Number(part.manifest.format_version) || 0) },
      packName: paths.folderName || "DefaultTexturePack",
      folderName: paths.folderName,
    });
  } catch (error) {
    return failure("[ERROR] [importer] [importResourcePack] → Error importing resource pack", error);
  }
}

export async function importSkinPack(paths: SkinPaths, source: ReaderSource): Promise<ImporterResult<SkinPack>> {
  const { archive, prefix, sourcePath } = source;
  try {
    const uuids = await getUUIDs(2);
    const manifest = await extractSkinPackManifest(archive, await unsanitizedPath(paths.manifest, sourcePath, prefix, archive), uuids, sourcePath);
    const skinsJSON = await extractSkinsJSON(archive, await unsanitizedPath(paths.skins_json, sourcePath, prefix, archive), sourcePath);
    if (skinsJSON.skins.length === 0) throw new Error("No skins found in pack");
    const texts = withManifestTexts(await readSkinTextFiles(archive, paths.textFiles, prefix, sourcePath), manifest.header, ["name"]);
    if (archive?.refusal) throw archive.refusal;
    return success({
      manifest,
      skinsJSON,
      skinResolution: "64x64",
      texts,
      skinList: [],
      defaultLangIndex: getDefaultLangIndex(texts),
      importType: importTypeOf(source),
    });
  } catch (error) {
    return failure("[ERROR] [importer] [importSkinPack] → Error importing skin pack | ", error);
  }
}
