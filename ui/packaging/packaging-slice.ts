// The packaging actions of the store: the run, the save dialog, clearing the exported files,
// the authors and URL of the manifests, and the archive.
import { toast } from "sonner";
import { bringToFront, dialog, hasHostBridge, hostFailureOf, packagePack as packageTree, path } from "@/host";
import { getUUIDs } from "@/store/uuid-service";
import { removeExportedFiles, withoutExportedArt } from "./clear-out-folders";
import { fixProjectMetadata } from "./metadata";
import { createPackagingRun, type PackagingNeeds, type PackagingSlice } from "./packaging-run";
import { WorkTree } from "./work-tree";
import { isDynamicPack } from "@/store/model/pack-type";
import type { SliceCreator } from "@/store/slice-types";

export type { PackagingSlice } from "./packaging-run";

export const createPackagingSlice: SliceCreator<PackagingSlice, PackagingNeeds> = (set, get) => ({
  ...createPackagingRun(set, get, getUUIDs),
  packagingRunning: false,
  packagedUnfinished: false,

  getOutputFolder: async (runName) => {
    if (!get().project) return undefined;
    try {
      if (!hasHostBridge()) throw new Error("pack.errors.featureNotAvailable");
      const defaultPath = await path.join(await path.downloadDir(), `${runName}.zip`);
      get().addInfo("[packaging] [getOutputFolder] → Starting to get the output folder [START]", defaultPath);
      const chosen = await dialog.save({ defaultPath, filters: [{ name: "Zip File", extensions: ["zip"] }] });
      if (!chosen) throw new Error("[ERROR] [packaging] [getOutputFolder] → No Output Folder Selected");
      get().addInfo("[packaging] [getOutputFolder] → Output Folder Selected", chosen);
      set({ packaging: true });
      return chosen;
    } catch (error) {
      get().addError("[packaging] [getOutputFolder] → Error while getting the output folder", error);
      toast.error(get().t("pack.errors.noOutputFolder"));
      return undefined;
    }
  },

  finishPackaging: async (archivePath) => {
    const project = get().project;
    if (!project) return { success: false, message: "Project not found" };
    const folder = await (await WorkTree.of(project.uuid)).folder();
    get().addInfo("[packaging] [finishPackaging] → Starting Zip the Project [START]");
    const written = await packageTree({
      path: folder,
      finalFilePath: archivePath,
      ...(isDynamicPack(project.packType) ? { excludedFolders: ["db"] } : {}),
    }).catch((error: unknown) => error);
    if (written === true) {
      get().addInfo("[packaging] [finishPackaging] → Starting Zip the Project [END]");
      await get().saveAllData();
      set({ outputZipFile: archivePath });
      await bringToFront().catch(() => null);
      return { success: true };
    }
    get().addError("[zippingProject] [finishPackaging] → Error while zipping the project: ", written);
    set({ packagingError: true, outputZipFile: undefined });
    return { success: false, message: "pack.errors.packaging.archiveNotWritten", failure: hostFailureOf(written) ?? undefined };
  },

  clearOutFolders: async () => {
    const project = get().project;
    if (!project) return false;
    set({ project: { ...project, arts: withoutExportedArt(project.arts) } });
    if (hasHostBridge()) await removeExportedFiles(project, await WorkTree.of(project.uuid));
    return true;
  },

  fixProjectMetadata: async () => fixProjectMetadata(get().project, get()),
});
