// Before a run writes the submission tree again: the exported art folders and the skin images go.
import { fs } from "@/host";
import type { Art, Project, ProjectArts } from "@/store/model";
import { removeFolderIfPresent } from "@/store/paths";
import { isBelowFolder, type WorkTree } from "./work-tree";

const forget = (art: Art): Art => ({ ...art, virtual_path: "" });
const forgetExported = (art: Art | null): Art | null => (art?.path ? forget(art) : art);

/** The art records with their exported copies forgotten, and without the "custom" flags. */
export function withoutExportedArt(arts: ProjectArts): ProjectArts {
  const rest: ProjectArts & { customPartnerArt?: boolean } = { ...arts };
  delete rest.customKeyArt;
  delete rest.customPartnerArt;
  delete rest.customPanorama;
  return {
    ...rest,
    keyArt: forgetExported(arts.keyArt),
    partnerArt: forgetExported(arts.partnerArt),
    panorama: forgetExported(arts.panorama),
    packIcon: forgetExported(arts.packIcon),
    marketingArts: (arts.marketingArts ?? []).map((art) => (art.path ? forget(art) : art)),
    storeArts: (arts.storeArts ?? []).map((art) => (art.path ? forget(art) : art)),
    worldIcon: arts.worldIcon && forget(arts.worldIcon),
    resourcePackIcon: arts.resourcePackIcon && forget(arts.resourcePackIcon),
    behaviorPackIcon: arts.behaviorPackIcon && forget(arts.behaviorPackIcon),
  };
}

/**
 * Removes the skin images of "Content/skin_pack/" (the skin writer writes them again from
 * memory) and the folders "Marketing Art" and "Store Art". A skin path outside the skin folder
 * is never touched, whatever the project record says.
 */
export async function removeExportedFiles(project: Project, workTree: WorkTree): Promise<void> {
  const skinFolder = await workTree.folder("Content", "skin_pack");
  for (const skin of project.skinPack?.skinList ?? []) {
    const file = skin.file_path;
    if (file && isBelowFolder(file, skinFolder) && (await fs.exists(file))) await fs.remove(file);
  }
  for (const folder of ["Marketing Art", "Store Art"]) await removeFolderIfPresent(await workTree.folder(folder));
}
