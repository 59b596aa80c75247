// The project record an import creates (or the open project's record it renews) from an analysis.
import { v4 as uuidv4 } from "uuid";
import { fs, path as hostPath } from "@/host";
import type { InitialAnalyzeResult } from "@/import";
import { fetchServiceUUIDs } from "@/store/uuid-service";
import { getPackTypeFromAnalysis } from "@/store/model/pack-type";
import { CreationType, type AnalysisArt, type Art, type PackAnalysis, type Project, type ProjectArts, type ProjectPaths } from "@/store/model/types";
import { markImportStarted } from "./import-marker";
import { projectFolder } from "@/store/paths";
import type { AppGet } from "@/store/slice-types";
import { useStepsStore } from "@/store/steps-store";
import type { ImportNeeds } from "./import-types";

export function createArtFromAnalyzeArt(art: AnalysisArt | null | undefined): Art | null {
  if (!art) return null;
  return { path: art.path, virtual_path: art.path, url_blob_path: "", file: null };
}

/** The number a screenshot's name ends with before its extension, or null. */
function screenshotNumber(art: Art): number | null {
  const match = /(\d+)\.[^.]+$/.exec(art.path);
  return match ? Number(match[1]) : null;
}

function marketingArts(analysis: PackAnalysis): Art[] {
  const arts = analysis.arts.marketingArts.map((found) => {
    const art = createArtFromAnalyzeArt(found)!;
    const number = screenshotNumber(art);
    return { ...art, favorite: number !== null && number >= 0 && number <= 9 };
  });
  // Arts without a number compare as equal to every other, keeping their places.
  return arts.sort((a, b) => {
    const [x, y] = [screenshotNumber(a), screenshotNumber(b)];
    return x === null || y === null ? 0 : x - y;
  });
}

export function processArts(analysis: PackAnalysis): ProjectArts {
  const a = analysis.arts;
  return {
    textureIcon: createArtFromAnalyzeArt(a.textureIcon),
    keyArt: createArtFromAnalyzeArt(a.keyArt),
    partnerArt: createArtFromAnalyzeArt(a.partnerArt),
    panorama: createArtFromAnalyzeArt(a.panorama),
    marketingArts: marketingArts(analysis),
    storeArts: a.storeArts.map((art) => createArtFromAnalyzeArt(art)!),
    packIcon: createArtFromAnalyzeArt(a.packIcon),
    thumbnail: createArtFromAnalyzeArt(a.thumbnail),
    worldIcon: createArtFromAnalyzeArt(analysis.worldPackFilePaths.world_icon),
    resourcePackIcon: createArtFromAnalyzeArt((analysis.worldResourcePack ?? analysis.resourcePack).packIcon ?? a.resourcePackIcon),
    behaviorPackIcon: createArtFromAnalyzeArt(analysis.behaviorPack.packIcon ?? a.behaviorPackIcon),
  };
}

/** The project's folder and its work tree "out", created when missing; a new project's folder is marked first. */
async function projectPaths(uuid: string, fileOrFolderPath: string, importMark?: string): Promise<ProjectPaths> {
  const basePath = await projectFolder(uuid);
  const outPath = await hostPath.join(basePath, "out");
  if (!(await fs.exists(basePath))) await fs.mkdir(basePath, { recursive: true });
  if (importMark !== undefined) await markImportStarted(basePath, importMark);
  if (!(await fs.exists(outPath))) await fs.mkdir(outPath, { recursive: true });
  return { basePath, outPath, fileOrFolderPath };
}

/** A new project's identifier: the UUID service's first, else a random one made here. */
async function newProjectUuid(): Promise<string> {
  const [fromService] = await fetchServiceUUIDs(1);
  return fromService || uuidv4();
}

/** The record of the import, its parts still empty: a new project, or the open one renewed. */
export async function createDefaultProject(get: AppGet<ImportNeeds>, open: Project | null, analysis: PackAnalysis, initialAnalyzeResult: InitialAnalyzeResult): Promise<Project> {
  try {
    void get().addDebug("|IMPORT + [createDefaultProject()]| Creating the project record", open?.uuid ?? "new");
    const arts = processArts(analysis);
    void get().addDebug("|IMPORT + [processArts()]| Arts of the analysis", arts);
    const packType = getPackTypeFromAnalysis(analysis);
    const now = Date.now();
    const parts = { worldPack: null, addonPack: null, skinPack: null, dynamicWorldPack: null, texturePack: null };
    const common = { packType, ...parts, arts, packAnalysis: analysis, creationType: CreationType.IMPORT, initialAnalyzeResult };
    if (!open) {
      const uuid = await newProjectUuid();
      const paths = await projectPaths(uuid, analysis.fileOrFolderPath, await get().waitForSessionUuid());
      useStepsStore.getState().setCurrentStep(1);
      return { uuid, dateCreated: now, dateUpdated: now, ...common, paths };
    }
    const paths =
      open.paths.outPath && open.paths.basePath ? { ...open.paths, fileOrFolderPath: analysis.fileOrFolderPath } : await projectPaths(open.uuid, analysis.fileOrFolderPath);
    return { uuid: open.uuid, dateCreated: open.dateCreated, dateUpdated: now, ...common, paths };
  } catch (error) {
    throw new Error(`Failed to finish pack import: ${error instanceof Error ? error.message : String(error)}`, { cause: error });
  }
}
