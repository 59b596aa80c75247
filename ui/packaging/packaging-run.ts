// One packaging run: checks, clearing, the save dialog, the manifests' metadata, the pack writers
// in the order of the pack type, the art export and the archive.
import { toast } from "sonner";
import type { ArtSlice } from "@/art/slice/art-slice";
import { withHostReason, type I18nSlice } from "@/i18n";
import { PackType, type Art, type Project } from "@/store/model";
import type { AppGet, AppSet, ProjectSlice, SessionSlice, SettingsSlice } from "@/store/slice-types";
import { packageAddonPack } from "./addon-writer";
import { checkArtFiles } from "./checks";
import { failed, type PackResult } from "./pack-result";
import { reportProblem, type WriterRun } from "./run-context";
import { runName, TYPE_CHECKS, WRITER_LABEL, writerSteps, type WriterStep } from "./run-plan";
import { packageSkinPack } from "./skin-writer";
import { packageTexturePack } from "./texture-writer";
import { errorToast, resultText } from "./toasts";
import { UuidPool, type UuidSource } from "./uuids";
import { WorkTree } from "./work-tree";
import { packageDynamicWorldPack, packageWorldPack, type WorldIcons } from "./world-writer";

export interface PackagingRun {
  packageProject: (forcePackaging?: boolean) => Promise<void>;
  handlePackaging: (name: string, worldIcon: Art | null, resourceIcon: Art | null, behaviorIcon: Art | null, forcePackaging: boolean) => Promise<void>;
  packagePack: (name: string, archivePath: string, last: PackResult, packType: string, forcePackaging: boolean) => Promise<void>;
}

export interface PackagingSlice extends PackagingRun {
  /** A run is under way, from its checks to its end; a second run is refused meanwhile. */
  packagingRunning: boolean;
  /** The last archive written is unfinished: its forced run passed over a failed check or a problem. */
  packagedUnfinished: boolean;
  getOutputFolder: (runName: string) => Promise<string | undefined>;
  finishPackaging: (archivePath: string) => Promise<PackResult>;
  clearOutFolders: () => Promise<boolean>;
  fixProjectMetadata: () => Promise<void>;
}

// The slice's members are members of the application store.
declare module "@/store/app-state" {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- the declaration merges the slice in
  interface AppState extends PackagingSlice {}
}

/** The members of the store the packaging reads and calls. */
export type PackagingNeeds = PackagingSlice & SessionSlice & ProjectSlice & SettingsSlice & I18nSlice & Pick<ArtSlice, "renameArts" | "saveAllArts">;

/** A failure whose toast the user has already seen. */
class ShownFailure extends Error {}

const NO_ICONS = [null, null, null] as const;
const WORLD_TYPES: readonly string[] = [
  PackType.WORLD,
  PackType.DYNAMIC_WORLD,
  PackType.WORLD_SKIN,
  PackType.DYNAMIC_WORLD_SKIN,
  PackType.WORLD_TEXTURE,
  PackType.DYNAMIC_WORLD_TEXTURE,
  PackType.MASHUP,
];
const ICONLESS_TYPES: readonly string[] = [PackType.SKIN, PackType.TEXTURE_PACK, PackType.TEXTURE_SKIN];

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The failed checks of a project: its art, then those of its pack type. */
function failedChecks(project: Project): PackResult[] {
  const { arts } = project;
  const results = [checkArtFiles(project.packType, arts.keyArt, arts.partnerArt, arts.marketingArts, arts.storeArts, arts.panorama, arts.packIcon)];
  results.push(TYPE_CHECKS[project.packType]?.run(project) ?? { success: true });
  return results.filter((result) => !result.success);
}

export function createPackagingRun(set: AppSet<PackagingNeeds>, get: AppGet<PackagingNeeds>, uuidSource: UuidSource): PackagingRun {
  /** The writers' shared state of the run under way; made once the archive path is known. */
  let run: WriterRun | null = null;

  const fail = (text: string, id: string): never => {
    errorToast(get().t, text, id);
    throw new ShownFailure(text);
  };

  const writeStep = async (step: WriterStep, writerRun: WriterRun, icons: WorldIcons): Promise<PackResult> => {
    switch (step.kind) {
      case "world":
        return packageWorldPack(writerRun, icons);
      case "dynamicWorld":
        return packageDynamicWorldPack(writerRun, icons);
      case "addon":
        return packageAddonPack(writerRun, { resourcePack: icons.resourcePack, behaviorPack: icons.behaviorPack });
      case "skin":
        return packageSkinPack(writerRun, step.name ?? "");
      case "texture":
        return packageTexturePack(writerRun, step.name ?? "");
    }
  };

  const startRun = async (forced: boolean): Promise<WriterRun> => {
    const state = get();
    const project = state.project!;
    return {
      project,
      forced,
      log: { info: state.addInfo, error: state.addError, warn: state.addWarn },
      setPackagingError: state.setPackagingError,
      uuids: new UuidPool(uuidSource),
      workTree: await WorkTree.of(project.uuid),
      problems: [],
      background: [],
    };
  };

  const handlePackaging: PackagingRun["handlePackaging"] = async (name, worldIcon, resourceIcon, behaviorIcon, forced) => {
    const project = get().project;
    if (!project) return;
    const { t, addInfo, addError } = get();
    const type = project.packType;
    addInfo(`[INFO] [packaging] [handlePackaging] → Checking ${type} Files and Forms`);
    // A forced run passes over failed checks, and its package is unfinished for them.
    const passedOver = forced ? failedChecks(project) : [];
    if (!forced) {
      const checks = TYPE_CHECKS[type];
      if (checks?.logText) addInfo(`[INFO] [check] [handlePackaging] → ${checks.logText}`);
      const result = checks?.run(project) ?? { success: true };
      addInfo(`[INFO] [packaging] [handlePackaging] → Checking ${type} Files and Forms [END]`);
      if (!result.success) fail(resultText(t, result), `${type.toLowerCase()}-pack-error-check`);
    }
    addInfo("[clear] [handlePackaging] → Clearing Out Folder [START]");
    await get().clearOutFolders();
    addInfo("[clear] [handlePackaging] → Clearing Out Folder [END]");
    const archivePath = await get().getOutputFolder(name);
    if (!archivePath) return;
    try {
      addInfo("[create] [handlePackaging] → Fix Project Metadata [START]");
      await get().fixProjectMetadata();
      addInfo("[create] [handlePackaging] → Fix Project Metadata [END]");
      set({ passedForPackaging: true });
      run = await startRun(forced);
      for (const check of passedOver) {
        reportProblem(run, { message: check.message ?? "pack.errors.packagedWentWrong", type: check.type }, `[check] [handlePackaging] → Passed over: ${resultText(t, check)}`);
      }
      const icons: WorldIcons = { world: worldIcon, resourcePack: resourceIcon, behaviorPack: behaviorIcon };
      let last: PackResult = { success: true };
      for (const step of writerSteps(run.project)) {
        last = await writeStep(step, run, icons);
        addInfo(`[INFO] [package] [handlePackaging] → Packaging ${WRITER_LABEL[step.kind]} [END]`, last);
        if (!last.success) fail(resultText(t, last), step.toastId);
      }
      await get().packagePack(name, archivePath, last, type, forced);
    } catch (error) {
      addError("[packaging] [handlePackaging] → Found Unknown Error while packaging | ", error);
      if (!(error instanceof ShownFailure)) errorToast(t, t("pack.errors.packagedWentWrong"), "packaging-error");
      throw new Error(`Error while packaging ${type} Pack`, { cause: error });
    } finally {
      run = null;
    }
  };

  const packagePack: PackagingRun["packagePack"] = async (name, archivePath, last, packType, forced) => {
    if (!get().project) return;
    const { t, addInfo } = get();
    addInfo(`[INFO] [packaging] [packagePack] → Starting to Package ${packType} with response ${last.success} [END]`);
    const current = run;
    // The writers' clean-ups change the work tree: the art and the archive wait for them.
    const problemsBefore = current?.problems.length ?? 0;
    await Promise.all(current?.background ?? []);
    const cleanUpProblem = current && !forced ? current.problems[problemsBefore] : undefined;
    if (cleanUpProblem) fail(resultText(t, failed(cleanUpProblem.message, cleanUpProblem.type)), "packaging-error");

    addInfo("[create] [packagePack] → Saving all Arts [START]");
    const saved = await get().saveAllArts();
    if (!saved.success) {
      if (!forced) {
        if (saved.message) errorToast(t, t(saved.message), "save-arts-error");
        throw new ShownFailure(t("pack.errors.saveArtsError"));
      }
      if (current) reportProblem(current, { message: saved.message ?? "pack.errors.saveArtsError" }, "[create] [packagePack] → Saving all Arts failed", saved);
    }
    addInfo("[create] [packagePack] → Saving all Arts [END]");
    addInfo("[create] [packagePack] → Renaming all Arts [START]");
    await get().renameArts(name);
    addInfo("[create] [packagePack] → Renaming all Arts [END]");

    addInfo("[packaging] [packagePack] → Finishing Packaging [START]");
    const finished = await get().finishPackaging(archivePath);
    addInfo("[packaging] [packagePack] → Finishing Packaging [END]");
    addInfo(`[INFO] [packaging] [packagePack] → Finished Packaging ${packType} with Response: `, finished);
    if (!finished.success) {
      errorToast(t, withHostReason(t, t("pack.errors.packaging.archiveNotWritten"), finished.failure ?? null), "packaging-archive-error");
      return;
    }
    const unfinished = Boolean(current && current.problems.length > 0);
    set({ packagedUnfinished: unfinished });
    if (unfinished) {
      // The archive is written, so the run ends on the success screen like any other; the toast says
      // what the forced run passed over is missing from it.
      toast.warning(t("pack.unfinishedPackageSaved"), { id: "packaged-successfully", closeButton: true, description: t("pack.unfinishedPackageDescription") });
      return;
    }
    toast.success(t("pack.packagedSuccessfully"), { id: "packaged-successfully", closeButton: true });
  };

  const packageProject: PackagingRun["packageProject"] = async (forced = false) => {
    const project = get().project;
    if (!project) return;
    const { t, addInfo, addError, addWarn } = get();
    if (get().packagingRunning) {
      toast.error(t("pack.errors.packaging.inProgress"), { id: "packaging-in-progress" });
      return;
    }
    set({ packagingRunning: true });
    try {
      const { arts } = project;
      const artCheck = checkArtFiles(project.packType, arts.keyArt, arts.partnerArt, arts.marketingArts, arts.storeArts, arts.panorama, arts.packIcon);
      if (!artCheck.success && !forced) {
        const text = resultText(t, artCheck);
        errorToast(t, text, "world-pack-error");
        addError(`[packaging] [packageProject] → Found Error: ${text}`);
        set({ packagingError: true });
        return;
      }
      addInfo(`[INFO] [check] [packageProject] → Starting Packaging Process with Type: ${project.packType}`);
      set({ outputLogs: [] });
      const name = runName(project);
      const type = project.packType;
      const icons: readonly [Art | null, Art | null, Art | null] = WORLD_TYPES.includes(type)
        ? [arts.worldIcon, arts.resourcePackIcon, arts.behaviorPackIcon]
        : type === PackType.ADD_ON
          ? [null, arts.resourcePackIcon, arts.behaviorPackIcon]
          : NO_ICONS;
      if (!WORLD_TYPES.includes(type) && !ICONLESS_TYPES.includes(type) && type !== PackType.ADD_ON) {
        addWarn(`[packaging] [packageProject] → Pack Type is not supported: ${type}`);
        set({ packagingError: true });
        return;
      }
      await get().handlePackaging(name, ...icons, forced);
    } catch (error) {
      addError(`[packaging] [packageProject] → ${messageOf(error)}`);
      set({ packagingError: true });
    } finally {
      set({ packaging: false, packagingRunning: false });
    }
  };

  return { packageProject, handlePackaging, packagePack };
}
