// Removal of art together with its file in the work tree and its display address.
import { BaseDirectory, fs, hasHostBridge, path as hostPath } from "@/host";
import type { AppGet, AppSet, ArtRemovalActions } from "@/store/slice-types";
import { isDefaultPartnerArt, listOf, namesDefaultPartnerArt } from "./art-rules";
import { changeArts, releaseDisplayUrl, type ArtNeeds } from "./art-state";
import { PackType, type Art, type Project, type ProjectArts, type SingleArtSlot } from "@/store/model/types";

export interface ArtRemoval extends ArtRemovalActions {
  resetArtFiles: () => Promise<boolean>;
  resetWorldFiles: () => Promise<boolean>;
  deleteArtFile: (path: string) => Promise<true>;
  applyDefaultPartnerArt: () => Promise<void>;
}

const ALL_SINGLE_SLOTS: SingleArtSlot[] = ["keyArt", "partnerArt", "panorama", "packIcon", "worldIcon", "resourcePackIcon", "behaviorPackIcon", "thumbnail", "textureIcon"];
const WORLD_ICON_SLOTS: SingleArtSlot[] = ["worldIcon", "resourcePackIcon", "behaviorPackIcon"];

const nulled = (slots: readonly SingleArtSlot[]) => Object.fromEntries(slots.map((slot) => [slot, null])) as Partial<ProjectArts>;

/** `skinEditorStart`: the skin editor's members as they start, which removing the skin pack puts back. */
export function createArtRemoval(set: AppSet<ArtNeeds>, get: AppGet<ArtNeeds>, skinEditorStart: () => object): ArtRemoval {
  /** The file of an art, relative to the application data folder unless absolute; null for none. */
  const fileOf = async (art: Art, uuid: string): Promise<string | null> => {
    if (art.local_path) return art.local_path;
    if (art.path) return hostPath.join("Projects", uuid, "out", art.path);
    return null;
  };

  const deleteArtFile: ArtRemoval["deleteArtFile"] = async (path) => {
    if (!path) return true;
    if (hasHostBridge() && get().project && !namesDefaultPartnerArt(path)) {
      try {
        await fs.remove(path, { baseDir: BaseDirectory.AppData });
      } catch (error) {
        get().addWarn("[delete] [deleteArtFile] → Error deleting file | ", path, error);
      }
    }
    return true;
  };

  /** Removes an art's file (a failure is only logged) and then releases its display address. */
  const discard = async (art: Art | null | undefined, uuid: string): Promise<void> => {
    if (!art || isDefaultPartnerArt(art)) return;
    if (hasHostBridge()) {
      try {
        const file = await fileOf(art, uuid);
        if (file) await deleteArtFile(file);
      } catch (error) {
        get().addWarn("[delete] [deleteArtFile] → Error deleting file | ", art.path, error);
      }
    }
    releaseDisplayUrl(art.url_blob_path);
  };

  const discardAll = (arts: readonly (Art | null | undefined)[], uuid: string) => Promise.allSettled(arts.map((art) => discard(art, uuid)));

  const removeSlots = async (project: Project, slots: readonly SingleArtSlot[], extra: Partial<ProjectArts> = {}) => {
    await discardAll(
      slots.map((slot) => project.arts[slot]),
      project.uuid,
    );
    changeArts(set, project.uuid, () => ({ ...nulled(slots), ...extra }));
  };

  /** Removes one element of a list, found by identity so that removals running together keep each other. */
  const removeFromList = async (project: Project, kind: "marketingArts" | "storeArts", index: number) => {
    const art = listOf(project.arts, kind)[index];
    if (!art) return;
    const paired = kind === "marketingArts" ? listOf(project.arts, "storeArts")[index] : undefined;
    await discardAll([art, paired], project.uuid);
    changeArts(set, project.uuid, (arts) => ({
      [kind]: listOf(arts, kind).filter((held) => held !== art),
      ...(paired ? { storeArts: listOf(arts, "storeArts").filter((held) => held !== paired) } : {}),
    }));
  };

  const deleteArt: ArtRemoval["deleteArt"] = async (kind, index) => {
    void get().addDebug("[deleteArt] → Deleting art from project", { type: kind, index });
    const project = get().project;
    if (!project) {
      get().addError("[deleteArt] → No project found to delete art from.");
      return;
    }
    switch (kind) {
      case "keyArt":
        return removeSlots(project, ["keyArt", "thumbnail", "worldIcon"], { customKeyArt: false });
      case "partnerArt":
        changeArts(set, project.uuid, () => ({ partnerArt: null }));
        return discard(project.arts.partnerArt, project.uuid);
      case "panorama":
        return removeSlots(project, ["panorama"], { customPanorama: false });
      case "marketingArts":
      case "storeArts":
        if (index !== undefined) await removeFromList(project, kind, index);
        return;
      default:
        return removeSlots(project, [kind]);
    }
  };

  const deletePackPropsByType: ArtRemoval["deletePackPropsByType"] = async (packType) => {
    const project = get().project;
    if (!project) return;
    const ownType = project.packType === packType;
    if (packType === PackType.WORLD || packType === PackType.DYNAMIC_WORLD) {
      const slots: SingleArtSlot[] = ["panorama", ...WORLD_ICON_SLOTS];
      if (ownType) slots.push("keyArt", "partnerArt", "packIcon", "thumbnail");
      await discardAll([...listOf(project.arts, "marketingArts"), ...listOf(project.arts, "storeArts")], project.uuid);
      await removeSlots(project, slots, { marketingArts: [], storeArts: [] });
    } else if (packType === PackType.SKIN) {
      if (ownType) await removeSlots(project, ["keyArt", "partnerArt", "packIcon", "thumbnail"]);
      set({ ...skinEditorStart() });
    }
  };

  /** Releases and removes every art of the slots that holds a display address. */
  const resetSlots = async (project: Project, slots: readonly SingleArtSlot[], lists: boolean) => {
    const arts = [...slots.map((slot) => project.arts[slot]), ...(lists ? [...listOf(project.arts, "marketingArts"), ...listOf(project.arts, "storeArts")] : [])];
    await discardAll(
      arts.filter((art) => art?.url_blob_path),
      project.uuid,
    );
  };

  const resetArtFiles: ArtRemoval["resetArtFiles"] = async () => {
    const project = get().project;
    if (!project) {
      get().addError("[get] [resetArtFiles] → No project found to reset art files.");
      return false;
    }
    await resetSlots(project, ALL_SINGLE_SLOTS, true);
    changeArts(set, project.uuid, () => ({
      ...nulled(ALL_SINGLE_SLOTS),
      marketingArts: [],
      storeArts: [],
      customKeyArt: true,
      customPanorama: true,
    }));
    return true;
  };

  const resetWorldFiles: ArtRemoval["resetWorldFiles"] = async () => {
    const project = get().project;
    if (!project) {
      get().addError("[resetWorld] [resetWorldFiles] → No project found to reset world files.");
      return false;
    }
    await resetSlots(project, WORLD_ICON_SLOTS, false);
    changeArts(set, project.uuid, () => nulled(WORLD_ICON_SLOTS));
    return true;
  };

  const applyDefaultPartnerArt: ArtRemoval["applyDefaultPartnerArt"] = async () => {
    const project = get().project;
    if (!project) {
      get().addError("[defaultPartner] [applyDefaultPartnerArt] → No project found to apply default partner art.");
      return;
    }
    if (project.arts.partnerArt) await deleteArt("partnerArt");
    const stored = get().defaultPartnerArt;
    // A copy: what later happens to the project's partner art leaves the setting unchanged.
    changeArts(set, project.uuid, () => ({ partnerArt: stored ? { ...stored } : null }));
  };

  return { deleteArt, deletePackPropsByType, resetArtFiles, resetWorldFiles, deleteArtFile, applyDefaultPartnerArt };
}
