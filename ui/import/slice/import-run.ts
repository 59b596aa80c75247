// One import run: the parts the analysis found and the flags keep, the project, the work tree, the art.
import { toast } from "sonner";
import { LogManager } from "@/diagnostics";
import { fs, hasHostBridge, type HostFailure } from "@/host";
import { withHostReason } from "@/i18n";
import { isImportable, type ImporterResult, type InitialAnalyzeResult } from "@/import";
import type { AppGet, AppSet } from "@/store/slice-types";
import { leftOutNotice } from "./import-left-out";
import { markImportEnded } from "./import-marker";
import { ImportStatus, type ImportStatuses } from "./import-state";
import type { ImportedParts, ImportNeeds, ImportResult, ImportStep } from "./import-types";
import { PackType, type AddonPack, type ImportKind, type PackAnalysis, type Project, type WorldPack } from "@/store/model/types";
import { projectFolder } from "@/store/paths";

/** Where the analysis holds a resource pack that is no texture pack. */
type OwnResourcePack = "resourcePack" | "worldResourcePack";

/** A world's own resource pack: kept apart beside a texture pack, else none when `resourcePack` is the texture pack. */
function worldsOwnResourcePack(analysis: PackAnalysis): OwnResourcePack | null {
  if (analysis.worldResourcePack) return "worldResourcePack";
  return analysis.isTexturePack ? null : "resourcePack";
}

const DYNAMIC_WORLD_TYPES: readonly string[] = [PackType.DYNAMIC_WORLD, PackType.DYNAMIC_WORLD_SKIN, PackType.DYNAMIC_WORLD_TEXTURE];

/** The import is made on the world step of a project whose world is a dynamic one. */
function worldStepOfDynamicWorld(kind: ImportKind, open: Project | null): boolean {
  if ((kind !== "WORLD" && kind !== "DYNAMIC_WORLD") || !open || open.worldPack != null) return false;
  return DYNAMIC_WORLD_TYPES.includes(open.packType) || open.dynamicWorldPack != null;
}

const emptyParts = (): ImportedParts => ({ skinPack: null, worldPack: null, dynamicWorldPack: null, texturePack: null, addonPack: null });

/** What a failed run tells: a dictionary key, or a host command's failure with the key of its message. */
type RunMessage = string | { key: string; failure: HostFailure };

/** A part of the run failed: the run ends with this dictionary key as its message. */
class RunFailure extends Error {
  constructor(readonly messageKey: string) {
    super(messageKey);
  }
}

export function createImportRun(get: AppGet<ImportNeeds>, set: AppSet<ImportNeeds>) {
  const setProgress = (step: ImportStep | null, percent: number | null = null) => set({ importProgress: step ? { step, percent } : null });

  const t = (key: string) => get().t(key);

  /** The entries the copy or the extraction passed over, told in place of the plain success. */
  const noticeOfLeftOut = () => leftOutNotice(get().t, get().importState.leftOutEntries);
  const toastDone = (doneKey: string) => {
    const notice = noticeOfLeftOut();
    // No text id: closing the dialog dismisses those, and this one must outlive it.
    if (notice) toast.warning(notice, { closeButton: true, duration: 20000 });
    else toast.success(t(doneKey));
  };

  /** Reads one part for the run; a failure marks its item and ends the run with the message. */
  const runReader = async <T>(item: keyof ImportStatuses | null, read: () => Promise<ImporterResult<T>>, errorLine: string, messageKey: string): Promise<T> => {
    if (item) void get().setImportStatus(item, ImportStatus.IMPORTING);
    const result = await read();
    if (result.error || result.response === null) {
      if (item) void get().setImportStatus(item, ImportStatus.ERROR_WHILE_IMPORTING);
      get().addError(errorLine, result.error_message);
      throw new RunFailure(messageKey);
    }
    if (item) void get().setImportStatus(item, ImportStatus.IMPORTED);
    return result.response;
  };

  const readBehaviorFor = (analysis: PackAnalysis) =>
    runReader("worldBehaviorPack", () => get().importBehaviorPack(analysis), "[importing] [importPack] → Error while importing Behavior Pack | ", "pack.errors.import.bpFailed");
  const readResourceFor = (analysis: PackAnalysis, member: OwnResourcePack) =>
    runReader(
      "worldResourcePack",
      () => (member === "worldResourcePack" ? get().importWorldResourcePack(analysis) : get().importResourcePack(analysis)),
      "[importing] [importPack] → Error while importing Resource Pack | ",
      "pack.errors.import.rpFailed",
    );

  /** The behaviour pack and the given resource pack of a world or an add-on, as the flags allow. */
  const readPacksInto = async (holder: WorldPack | AddonPack, analysis: PackAnalysis, resourcePack: OwnResourcePack | null = "resourcePack") => {
    const flags = get().importState.importFlags;
    if (analysis.hasBehaviorPack && flags.worldBehaviorPack) holder.behaviorPack = await readBehaviorFor(analysis);
    if (resourcePack && analysis.hasResourcePack && flags.worldResourcePack) holder.resourcePack = await readResourceFor(analysis, resourcePack);
  };

  /**
   * The texture pack placed as a resource pack: its icon becomes the resource pack's, and a world's own
   * resource pack beside it is no part of the import.
   */
  const placeAsResourcePack = (analysis: PackAnalysis) => {
    analysis.worldResourcePack = undefined;
    if (!analysis.arts.textureIcon) return;
    analysis.arts.resourcePackIcon = analysis.arts.textureIcon;
    analysis.arts.textureIcon = null;
  };

  const readTexturePack = async (parts: ImportedParts, analysis: PackAnalysis, kind: ImportKind) => {
    const result = await get().importResourcePack(analysis);
    if (result.error || !result.response) {
      void get().setImportStatus("texturePack", ImportStatus.ERROR_WHILE_IMPORTING);
      get().addError("[importing] [importPack] → Error while importing texture pack | ", result.error_message);
      const asResourcePack = kind === "ADDON" || kind === "WORLD" || kind === "DYNAMIC_WORLD";
      throw new RunFailure(asResourcePack ? "pack.errors.import.rpFailed" : "pack.errors.import.textureFailed");
    }
    const pack = result.response;
    const { setImportStatus } = get();
    switch (kind) {
      case "ADDON":
        parts.addonPack = { resourcePack: pack };
        analysis.isAddonPack = true;
        analysis.hasResourcePack = true;
        placeAsResourcePack(analysis);
        void setImportStatus("worldResourcePack", ImportStatus.IMPORTED);
        void setImportStatus("addonPack", ImportStatus.IMPORTED);
        break;
      case "WORLD":
      case "DYNAMIC_WORLD":
        parts[kind === "WORLD" ? "worldPack" : "dynamicWorldPack"] = { resourcePack: pack };
        // The import is a texture pack for the open world: a world it holds would replace that world.
        analysis.isWorldPack = false;
        analysis.isDynamicWorldPack = false;
        placeAsResourcePack(analysis);
        void setImportStatus("worldResourcePack", ImportStatus.IMPORTED);
        break;
      case "NORMAL":
      case "TEXTURE":
        parts.texturePack = pack;
        if (kind === "TEXTURE") analysis.isTexturePack = true;
        void setImportStatus("texturePack", ImportStatus.IMPORTING);
        void setImportStatus("texturePack", ImportStatus.IMPORTED);
        break;
      default:
        break;
    }
  };

  /** Steps 4 to 8 of a run: every part the analysis found and the flags keep. */
  const readParts = async (analysis: PackAnalysis, kind: ImportKind): Promise<ImportedParts> => {
    const parts = emptyParts();
    const flags = get().importState.importFlags;
    setProgress("readingParts");
    if (analysis.isAddonPack && flags.addonPack) {
      parts.addonPack = {};
      await readPacksInto(parts.addonPack, analysis);
    }
    if (analysis.isSkinPack && flags.skinPack) {
      parts.skinPack = await runReader(
        "skinPack",
        () => get().importSkinPack(analysis),
        "[importing] [importPack] → Error while importing skin pack | ",
        "pack.errors.import.skinFailed",
      );
    }
    // A plain world brought in for the open project's dynamic world is that dynamic world.
    const asDynamicWorld = analysis.isWorldPack && flags.worldPack && !analysis.isDynamicWorldPack && worldStepOfDynamicWorld(kind, get().project);
    if (asDynamicWorld) {
      analysis.isWorldPack = false;
      analysis.isDynamicWorldPack = true;
    }
    if (analysis.isWorldPack && flags.worldPack && !analysis.isDynamicWorldPack) {
      const world = await runReader(
        "worldPack",
        () => get().importWorldPack(analysis),
        "[importing] [importPack] → Error while importing world pack | ",
        "pack.errors.import.worldFailed",
      );
      parts.worldPack = { world };
      await readPacksInto(parts.worldPack, analysis, worldsOwnResourcePack(analysis));
    }
    if ((flags.dynamicWorldPack || asDynamicWorld) && analysis.isDynamicWorldPack && !analysis.isWorldPack) {
      const world = await runReader(
        asDynamicWorld ? "worldPack" : "dynamicWorldPack",
        () => get().importDynamicWorldPack(analysis),
        "[importing] [importPack] → Error while importing world pack | ",
        "pack.errors.import.dwpFailed",
      );
      parts.dynamicWorldPack = { world };
      await readPacksInto(parts.dynamicWorldPack, analysis, worldsOwnResourcePack(analysis));
    }
    if (analysis.isTexturePack && flags.texturePack) await readTexturePack(parts, analysis, kind);
    return parts;
  };

  /** The copy or the extraction, then the art loading and the saves; the message of a failure, or null. */
  const fillWorkTree = async (analysis: PackAnalysis, kind: ImportKind): Promise<RunMessage | null> => {
    const debug = (line: string) => void get().addDebug(`[DEBUG] [import] [importPack] → ${line}`);
    const loadArts = async () => {
      setProgress("loadingArt");
      await get().fixArts();
    };
    if (analysis.isFolder) {
      toast.loading(t("bw.clonningFolder"), { id: "clonning-folder", dismissible: true });
      setProgress("copying");
      const copied = await get().cloneFolderProject(kind);
      debug("Fixing Arts [START]");
      // The save follows the art loading: started together, it wrote the project without the skins and art.
      const [arts] = await Promise.allSettled([loadArts()]);
      const [saved] = await Promise.allSettled([get().saveAllData()]);
      toast.dismiss("clonning-folder");
      if (arts.status === "rejected") get().addError("[import] [importPack] →  Error while fixing arts | ", arts.reason);
      if (saved.status === "rejected") get().addError("[import] [importPack] →  Error while saving project | ", saved.reason);
      if (copied !== true) return { key: "pack.errors.import.cloningFailed", failure: copied };
      if (arts.status === "rejected") return "pack.errors.import.fixArtsFailed";
      if (saved.status === "rejected") return "pack.errors.import.saveProjectFailed";
      toastDone("bw.clonedFolder");
      void get().addDebug("cloned folder", new Date().toISOString());
      return null;
    }
    toast.loading(t("bw.unzippingFile"), { id: "unzipping-file", dismissible: true });
    setProgress("extracting");
    debug("Unzipping File [START]");
    const extracted = await get().unzipProject(kind);
    debug("Unzipping File [END]");
    let message: string | null = null;
    try {
      debug("Fixing Arts [START]");
      await loadArts();
      debug("Fixing Arts [END]");
    } catch (error) {
      get().addError("[import] [importPack] →  Error while fixing arts | ", error);
      message = "pack.errors.import.fixArtsFailed";
    }
    try {
      debug("Saving Project [START]");
      setProgress("saving");
      await get().saveAllData();
      debug("Saving Project [END]");
    } catch (error) {
      get().addError("[import] [importPack] →  Error while saving project | ", error);
      message = "pack.errors.import.saveProjectFailed";
    }
    toast.dismiss("unzipping-file");
    if (extracted !== true) return { key: "bw.unzippingFileError", failure: extracted };
    if (message) return message;
    toastDone("bw.unzippedFile");
    void get().addDebug("unzipped file", new Date().toISOString());
    return null;
  };

  /** The run has ended: a project it made and opened is no longer an import under way. */
  const endMarkOfNewProject = async (openBefore: string | undefined) => {
    const project = get().project;
    if (!project || project.uuid === openBefore || !project.paths.basePath) return;
    await markImportEnded(project.paths.basePath).catch((error: unknown) => get().addWarn("[importing] [importPack] → Couldn't remove the import's mark | ", error));
  };

  /**
   * A run that failed leaves the project open before it as it was, its own analysis records included, and
   * saved so: the merged record never stays.
   */
  const restoreOpenProject = async (before: Project) => {
    const own = get().importState.openProjectAnalysis;
    const project = own?.uuid === before.uuid ? { ...before, packAnalysis: own.packAnalysis, initialAnalyzeResult: own.initialAnalyzeResult } : before;
    set({ project });
    try {
      await get().saveProject();
      await get().saveSession();
    } catch (error) {
      get().addError("[importing] [importPack] → Couldn't save the project as it was before the failed import | ", error);
    }
  };

  /**
   * A run that failed leaves no project folder without content: the project it created is removed and
   * the project open before it is open again, as it was.
   */
  const dropCreatedProject = async (before: Project | null) => {
    const created = get().project;
    if (before && created?.uuid === before.uuid) return restoreOpenProject(before);
    if (!created || created.uuid === before?.uuid) return;
    try {
      if (hasHostBridge()) await fs.remove(await projectFolder(created.uuid), { recursive: true });
      set({ project: before });
      await get().saveSession();
    } catch (error) {
      get().addError("[importing] [importPack] → Couldn't remove the project of a failed import | ", error);
    }
  };

  const runImport = async (kind: ImportKind, analysis: PackAnalysis, initial: InitialAnalyzeResult): Promise<RunMessage | null> => {
    const before = get().project;
    try {
      const message = await createAndFill(kind, analysis, initial);
      if (message) await dropCreatedProject(before);
      return message;
    } catch (error) {
      await dropCreatedProject(before);
      throw error;
    }
  };

  const createAndFill = async (kind: ImportKind, analysis: PackAnalysis, initial: InitialAnalyzeResult): Promise<RunMessage | null> => {
    const parts = await readParts(analysis, kind);
    void get().setImportStatus("marketingArts", ImportStatus.IMPORTED);
    void get().setImportStatus("storeArts", ImportStatus.IMPORTED);
    void get().addDebug("[DEBUG] [import] [importPack] → Finishing Import Pack File [START]");
    setProgress("saving");
    let created: Project | null;
    try {
      created = await get().finishImportPackFile(analysis, parts, initial, kind);
    } catch (error) {
      get().addError("[importing] [importPack] → Error while finishing the import | ", error);
      created = null;
    }
    void get().addDebug("[DEBUG] [import] [importPack] → Finishing Import Pack File [END]");
    if (!created) return "pack.errors.import.finishFailed";
    const message = await fillWorkTree(analysis, kind);
    get().setImportedOrEditedProject(true);
    return message;
  };

  const runMarkedImport = async (kind: ImportKind, analysis: PackAnalysis, initial: InitialAnalyzeResult): Promise<RunMessage | null> => {
    const openBefore = get().project?.uuid;
    try {
      return await runImport(kind, analysis, initial);
    } finally {
      await endMarkOfNewProject(openBefore);
    }
  };

  return async function importPack(kind: ImportKind, givenAnalysis?: PackAnalysis | null, givenInitial?: InitialAnalyzeResult | null): Promise<ImportResult> {
    void LogManager.info("|IMPORT| Importing Pack File [START]");
    void get().setImportValue("importing", true);
    const state = get().importState;
    const found = givenAnalysis ?? state.packAnalysis;
    const initial = givenInitial ?? state.initialAnalyzeResult;
    const textOf = (message: RunMessage) => (typeof message === "string" ? t(message) : withHostReason(get().t, t(message.key), message.failure));
    const finish = (message: RunMessage | null): ImportResult => {
      void get().setImportValue("fileLoaded", true);
      void get().setImportValue("importing", false);
      setProgress(null);
      const notice = message ? null : noticeOfLeftOut();
      return { packAnalysis: found, initialAnalyzeResult: initial, error: message ? { message: textOf(message) } : null, notice };
    };
    if (!found || !initial) {
      get().addError("[importing] [importPack] → Missing packAnalysis or initialAnalyze");
      void get().setImportValue("importing", false);
      return { packAnalysis: null, initialAnalyzeResult: null, error: { message: t("pack.errors.import.missingPackAnalysis") }, notice: null };
    }
    if (!isImportable(found)) {
      void get().setImportValue("importing", false);
      return { packAnalysis: found, initialAnalyzeResult: initial, error: { message: t("pack.errors.import.notValidPack") }, notice: null };
    }
    // The run may place a texture pack elsewhere; the analysis shown by the dialog stays as it was.
    const analysis: PackAnalysis = { ...found, arts: { ...found.arts } };
    try {
      return finish(await runMarkedImport(kind, analysis, initial));
    } catch (error) {
      if (error instanceof RunFailure) return finish(error.messageKey);
      get().addError("[importing] [importPack] → The import stopped | ", error);
      return finish("pack.errors.import.finishFailed");
    }
  };
}
