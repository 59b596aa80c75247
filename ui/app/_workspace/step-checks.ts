// The checks that colour the step buttons. The packaging area replaces this module's body with its
// checks (checkArtFiles, checkSkinFilesAndForms, checkMapFilesAndForms, checkTextureFilesAndForms,
// checkAddonPack, by step title); until then every step is not yet checked, which never warns.
import type { Project } from "@/store";

/** True when a step's content passes its check, false when it fails, null while it is not checked. */
export type StepCheck = boolean | null;

/** The check of each step by its title key. */
export function runStepChecks(project: Project | null): Record<string, StepCheck> {
  void project;
  return {};
}
