// Export of the art under its submission names into "Marketing Art" and "Store Art" of the work tree.
import { asJpeg, downscaleImage } from "@/art/images";
import { fs, hasHostBridge, path as hostPath } from "@/host";
import type { AppGet, AppSet } from "@/store/slice-types";
import { MARKETING_ART_FOLDER, STORE_ART_FOLDER, finalPlaces, interimName, type ExportedSlot } from "./art-export";
import { MIN_FAVOURITES_FOR_EXPORT, exportOrder, favouriteCount, listOf } from "./art-rules";
import { changeArts, releaseDisplayUrl, withReplaced, type ArtNeeds } from "./art-state";
import { getProjectNameFormatted } from "@/store/model/naming";
import { PackType, type Art, type Project } from "@/store/model/types";
import { projectFolder, removeFolderIfPresent } from "@/store/paths";

export interface SaveArtsResult {
  success: boolean;
  message?: string;
}

export interface ArtSaving {
  saveAllArts: () => Promise<SaveArtsResult>;
  renameArts: (name?: string) => Promise<void>;
}

/**
 * The files are first written beside the work tree, never inside it: whatever a failed run leaves
 * there is never zipped into a submission, and every export starts by emptying it.
 */
const INTERIM_FOLDER = "art-export";

async function exportFolders(uuid: string) {
  const project = await projectFolder(uuid);
  const workTree = await hostPath.join(project, "out");
  return {
    workTree,
    interim: await hostPath.join(project, INTERIM_FOLDER),
    marketing: await hostPath.join(workTree, MARKETING_ART_FOLDER),
    store: await hostPath.join(workTree, STORE_ART_FOLDER),
  };
}

async function createFolder(folder: string): Promise<void> {
  if (!(await fs.exists(folder))) await fs.mkdir(folder, { recursive: true });
}

export function createArtSaving(set: AppSet<ArtNeeds>, get: AppGet<ArtNeeds>): ArtSaving {
  /** Writes one art held in memory; answers the record with its new path (the same record without a file). */
  const writeArt = async (art: Art | null, folder: string, fileName: string): Promise<Art | null> => {
    if (!art || !(art.file instanceof Blob)) return art;
    const target = await hostPath.join(folder, fileName);
    const { file, bytes } = await asJpeg(art.file, fileName);
    await fs.writeFile(target, bytes);
    return { ...art, file, path: target };
  };

  const writeThumbnail = async (keyArt: Art, folder: string, fileName: string): Promise<Art> => {
    const drawn = await downscaleImage(keyArt, 800, 450, "image/jpeg");
    const file = new File([drawn.file as Blob], fileName, { type: "image/jpeg" });
    const target = await hostPath.join(folder, fileName);
    await fs.writeFile(target, new Uint8Array(await file.arrayBuffer()));
    return { url_blob_path: drawn.url_blob_path, file, path: target, virtual_path: "" };
  };

  const writeAll = async (project: Project, name: string, folder: string): Promise<SaveArtsResult> => {
    const { arts } = project;
    const marketingArts = exportOrder(listOf(arts, "marketingArts"));
    const storeArts = listOf(arts, "storeArts");
    const failures: unknown[] = [];
    const settle = async <T extends Art | null>(held: T, write: Promise<T>): Promise<T> => {
      try {
        return await write;
      } catch (error) {
        failures.push(error);
        return held;
      }
    };
    const single = (slot: ExportedSlot & keyof typeof arts, art: Art | null) => settle(art, writeArt(art, folder, interimName(name, slot)));
    const listed = (slot: ExportedSlot, list: Art[]) => Promise.all(list.map((art, i) => settle(art, writeArt(art, folder, interimName(name, slot, i)) as Promise<Art>)));

    const [keyArt, partnerArt, packIcon, panorama, writtenMarketing, writtenStore] = await Promise.all([
      single("keyArt", arts.keyArt),
      single("partnerArt", arts.partnerArt),
      single("packIcon", arts.packIcon),
      single("panorama", arts.panorama),
      listed("marketingArts", marketingArts),
      listed("storeArts", storeArts),
    ]);
    let thumbnail = arts.thumbnail;
    if (keyArt && keyArt !== arts.keyArt) {
      thumbnail = await settle(thumbnail, writeThumbnail(keyArt, folder, interimName(name, "thumbnail")));
    }
    if (thumbnail !== arts.thumbnail) releaseDisplayUrl(arts.thumbnail?.url_blob_path);
    changeArts(set, project.uuid, () => ({
      keyArt,
      partnerArt,
      packIcon,
      panorama,
      thumbnail,
      marketingArts: writtenMarketing,
      storeArts: writtenStore,
    }));
    if (failures.length === 0) return { success: true };
    for (const failure of failures) get().addError("[saveArts] [saveAllArts] → Couldn't write an art file | ", failure);
    return { success: false, message: "pack.errors.saveArtsError" };
  };

  const saveAllArts: ArtSaving["saveAllArts"] = async () => {
    const project = get().project;
    if (!project) {
      get().addError("[saveArts] [saveAllArts] → No project found to save arts");
      return { success: false, message: "pack.errors.noPack" };
    }
    const marketing = listOf(project.arts, "marketingArts");
    if (project.packType !== PackType.SKIN && favouriteCount(marketing) < MIN_FAVOURITES_FOR_EXPORT) {
      get().addError("[saveArts] [saveAllArts] → Not enough favorite marketing arts");
      return { success: false, message: "pack.errors.notEnoughFavoriteMarketing" };
    }
    if (!hasHostBridge()) return { success: false, message: "bw.unknownError" };
    try {
      const folders = await exportFolders(project.uuid);
      await createFolder(folders.marketing);
      await createFolder(folders.store);
      const name = getProjectNameFormatted(project, project.packType);
      if (name === undefined) {
        get().addError("[saveArts] [saveAllArts] → ProjectName Undefined");
        return { success: false, message: "pack.errors.packNeedName" };
      }
      await removeFolderIfPresent(folders.interim);
      await fs.mkdir(folders.interim, { recursive: true });
      return await writeAll(project, name, folders.interim);
    } catch (error) {
      get().addError("[saveArts] [saveAllArts] → Couldn't prepare the art folders | ", error);
      return { success: false, message: "pack.errors.saveArtsError" };
    }
  };

  const renameArts: ArtSaving["renameArts"] = async (name) => {
    const project = get().project;
    if (!project) {
      get().addError("[rename] [renameArts] → No project found to rename arts");
      return;
    }
    if (!hasHostBridge()) return;
    const folders = await exportFolders(project.uuid);
    const interimPrefix = folders.interim + hostPath.sep();
    const moved = new Map<Art, Art>();
    try {
      for (const { art, folder, fileName } of finalPlaces(project.arts, name || "DEFAULT")) {
        // Only what this export wrote moves; older paths point into folders packaging has cleared.
        if (!art.path.startsWith(interimPrefix) || !(await fs.exists(art.path))) continue;
        const target = await hostPath.join(folders.workTree, folder, fileName);
        await fs.rename(art.path, target);
        moved.set(art, { ...art, path: target });
      }
    } finally {
      changeArts(set, project.uuid, (arts) => withReplaced(arts, moved));
    }
  };

  return { saveAllArts, renameArts };
}
