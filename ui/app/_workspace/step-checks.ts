// The checks that colour the step buttons: the packaging run's own checks, keyed by step title.
import { checkAddonPack, checkArtFiles, checkMapFilesAndForms, checkSkinFilesAndForms, checkTextureFilesAndForms } from "@/packaging/checks";
import type { Project } from "@/store";

/** True when a step's content passes its check, false when it fails, null while it is not checked. */
export type StepCheck = boolean | null;

const STEP_TITLES = ["project.art", "project.skinPack", "project.world", "project.dynamicWorld", "project.texturePack", "project.addOn"] as const;

/** The check of each step by its title key; without a project every step fails. */
export function runStepChecks(project: Project | null): Record<string, StepCheck> {
  // The package step has no check of its own and is always the last, so it never warns.
  if (!project) return Object.fromEntries([...STEP_TITLES, "project.package"].map((title) => [title, false]));
  const { arts } = project;
  return {
    "project.art": checkArtFiles(project.packType, arts.keyArt, arts.partnerArt, arts.marketingArts ?? [], arts.storeArts ?? [], arts.panorama, arts.packIcon).success,
    "project.skinPack": checkSkinFilesAndForms(project.skinPack, project.packType).success,
    "project.world": checkMapFilesAndForms(project.worldPack).success,
    "project.dynamicWorld": checkMapFilesAndForms(project.dynamicWorldPack).success,
    "project.texturePack": checkTextureFilesAndForms(project.texturePack).success,
    "project.addOn": checkAddonPack(project.addonPack).success,
    "project.package": false,
  };
}
