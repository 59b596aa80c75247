// The import slice: one import from the chosen source to a saved project.
import { toast } from "sonner";
import { LogManager } from "@/diagnostics";
import { dialog, fs, hasHostBridge, type DirEntry } from "@/host";
import {
  analyzeSource,
  folderEntryNames,
  importBehaviorPack as readBehaviorPack,
  importDynamicWorldPack as readDynamicWorldPack,
  importResourcePack as readResourcePack,
  importSkinPack as readSkinPack,
  importWorldPack as readWorldPack,
  isImportable,
  lastSegment,
  openImportArchive,
  readDirRecursive,
  type ImportArchive,
  type ImporterResult,
  type InitialAnalyzeResult,
  type ReaderSource,
} from "@/import";
import type { SliceCreator } from "./app-state";
import { freshImportState, ImportStatus, type ImportFlags, type ImportState, type ImportStatuses } from "./import-state";
import { createArtLoader } from "./import-arts";
import { createDefaultProject } from "./import-project";
import { clonePackFolder, unzipPack } from "./import-work-tree";
import { getPackTypeFromAnalysis } from "./model/pack-type";
import type { AddonPack, ImportKind, PackAnalysis, PackPart, Project, ProjectArts, SkinPack, WorldPack } from "./model/types";

/** A file read whole into memory, under its own name. */
export interface NamedFile {
  name: string;
  bytes: Uint8Array;
}

export type ImportSource =
  | { file: NamedFile; filePath: string; isFolder: false }
  | { folder: DirEntry[]; folderPath: string; isFolder: true };

export interface ImportedParts {
  skinPack: SkinPack | null;
  worldPack: WorldPack | null;
  dynamicWorldPack: WorldPack | null;
  texturePack: PackPart | null;
  addonPack: AddonPack | null;
}

export interface ImportResult {
  packAnalysis: PackAnalysis | null;
  initialAnalyzeResult: InitialAnalyzeResult | null;
  error: { message: string } | null;
}

export interface AnalyzedImport {
  packAnalysis: PackAnalysis;
  initialAnalyzeResult: InitialAnalyzeResult;
}

/** The step an import is at, for the dialog's progress; `percent` where the step can tell. */
export type ImportStep = "reading" | "analyzing" | "readingParts" | "copying" | "extracting" | "loadingArt" | "saving";
export interface ImportProgress {
  step: ImportStep;
  percent: number | null;
}

export interface ImportSlice {
  importState: ImportState;
  /** The archive of the current source, held until the next analysis replaces it; null for a folder. */
  importedZipFile: ImportArchive | null;
  initialAnalyzeResult: null;
  finishingUnzipping: boolean;
  importProgress: ImportProgress | null;
  openFileOrFolder: (kind: ImportKind, folder: boolean) => Promise<boolean>;
  analyzePackFile: (source: ImportSource, kind: ImportKind) => Promise<AnalyzedImport>;
  importPack: (kind: ImportKind, analysis?: PackAnalysis | null, initial?: InitialAnalyzeResult | null) => Promise<ImportResult>;
  importSkinPack: (analysis: PackAnalysis | null) => Promise<ImporterResult<SkinPack>>;
  importWorldPack: (analysis: PackAnalysis | null) => Promise<ImporterResult<PackPart>>;
  importDynamicWorldPack: (analysis: PackAnalysis | null) => Promise<ImporterResult<PackPart>>;
  importBehaviorPack: (analysis: PackAnalysis | null) => Promise<ImporterResult<PackPart>>;
  importResourcePack: (analysis: PackAnalysis | null) => Promise<ImporterResult<PackPart>>;
  importTexturePack: (analysis: PackAnalysis | null) => Promise<ImporterResult<PackPart>>;
  finishImportPackFile: (analysis: PackAnalysis | null, parts: ImportedParts, initial: InitialAnalyzeResult | null, kind: ImportKind) => Promise<Project | null>;
  cloneFolderProject: (kind: ImportKind) => Promise<boolean>;
  unzipProject: (kind: ImportKind) => Promise<boolean>;
  /** Loads the arts and skins of the imported project from the work tree. */
  fixArts: () => Promise<void>;
  finishUnzipping: () => Promise<boolean>;
  importProject: (project: Project, kind: ImportKind) => Promise<Project>;
  setImportFlag: (flag: keyof ImportFlags, value: boolean) => void;
  setImportFlags: (flags: Partial<ImportFlags>) => void;
  setImportStatus: (item: keyof ImportStatuses, status: ImportStatus) => void;
  setImportValue: <K extends keyof ImportState>(key: K, value: ImportState[K]) => void;
  resetImport: () => void;
  getImportState: () => ImportState;
}

/** The open dialog's filter of importable files. */
export const IMPORT_FILTER = {
  name: "Minecraft Pack",
  extensions: ["application", "x-zip-compressed", "mctemplate", "mcworld", "zip", "rar", "mcaddon"],
};

const emptyParts = (): ImportedParts => ({ skinPack: null, worldPack: null, dynamicWorldPack: null, texturePack: null, addonPack: null });

/** A part of the run failed: the run ends with this dictionary key as its message. */
class RunFailure extends Error {
  constructor(readonly messageKey: string) {
    super(messageKey);
  }
}

const failedRead = <T>(message: string): ImporterResult<T> => ({ response: null, error: true, error_message: message });

function importFlagsOf(analysis: PackAnalysis, kind: ImportKind): ImportFlags {
  return {
    skinPack: analysis.isSkinPack,
    addonPack: analysis.isAddonPack,
    texturePack: analysis.isTexturePack || analysis.isResourcePack,
    worldPack: analysis.isWorldPack && !analysis.isDynamicWorldPack,
    dynamicWorldPack: analysis.isDynamicWorldPack,
    worldBehaviorPack: analysis.hasBehaviorPack,
    worldResourcePack: (analysis.hasResourcePack && !analysis.isTexturePack) || (analysis.isTexturePack && kind === "ADDON"),
    arts: analysis.hasMarketingArts || analysis.hasStoreArts,
  };
}

/** Single art slots the arts switch governs, and those every import keeps. */
const SWITCHED_SLOTS = ["keyArt", "panorama", "packIcon", "thumbnail"] as const;
const KEPT_SLOTS = ["worldIcon", "resourcePackIcon", "behaviorPackIcon", "textureIcon"] as const;

export const createImportSlice: SliceCreator<ImportSlice> = (set, get) => {
  const setProgress = (step: ImportStep | null, percent: number | null = null) =>
    set({ importProgress: step ? { step, percent } : null });

  const changeState = (change: (state: ImportState) => Partial<ImportState>) => {
    const state = get().importState;
    set({ importState: { ...state, importFlags: { ...state.importFlags }, importStatus: { ...state.importStatus }, ...change(state) } });
  };

  const readerSource = (analysis: PackAnalysis, prefix: string | null): ReaderSource => ({
    archive: get().importedZipFile,
    prefix,
    sourcePath: analysis.fileOrFolderPath,
    onProgress: (percent) => setProgress("readingParts", percent),
  });

  /** The guards every part action shares; null when the part may be read. */
  const guard = (analysis: PackAnalysis | null, present: (a: PackAnalysis) => boolean, missing: string): string | null => {
    if (!analysis) return "No Pack Analysis found";
    if (!present(analysis)) return missing;
    if (!get().importedZipFile && !analysis.isFolder) return "No Zip File was imported";
    return null;
  };

  /** The prefix of the world and pack readers: only content under "Content/" was recorded without it. */
  const contentPrefix = (analysis: PackAnalysis) => (analysis.hasContent ? analysis.pathToReplace : null);

  interface PartAction {
    action: string;
    title: string;
    present: (a: PackAnalysis) => boolean;
    missing: string;
    read: (a: PackAnalysis) => Promise<ImporterResult<PackPart>>;
  }

  const readPackFolder = async (analysis: PackAnalysis | null, part: PartAction): Promise<ImporterResult<PackPart>> => {
    const refused = guard(analysis, part.present, part.missing);
    void get().addDebug(`[DEBUG] [import] [${part.action}] → Importing ${part.title} | `, analysis);
    if (refused) return failedRead(refused);
    return part.read(analysis!);
  };

  const t = (key: string) => get().t(key);

  /** Reads one part for the run; a failure marks its item and ends the run with the message. */
  const runReader = async <T>(
    item: keyof ImportStatuses | null,
    read: () => Promise<ImporterResult<T>>,
    errorLine: string,
    messageKey: string,
  ): Promise<T> => {
    if (item) get().setImportStatus(item, ImportStatus.IMPORTING);
    const result = await read();
    if (result.error || result.response === null) {
      if (item) get().setImportStatus(item, ImportStatus.ERROR_WHILE_IMPORTING);
      get().addError(errorLine, result.error_message);
      throw new RunFailure(messageKey);
    }
    if (item) get().setImportStatus(item, ImportStatus.IMPORTED);
    return result.response;
  };

  const readBehaviorFor = (analysis: PackAnalysis) =>
    runReader(
      "worldBehaviorPack",
      () => get().importBehaviorPack(analysis),
      "[importing] [importPack] → Error while importing Behavior Pack | ",
      "pack.errors.import.bpFailed",
    );
  const readResourceFor = (analysis: PackAnalysis) =>
    runReader(
      "worldResourcePack",
      () => get().importResourcePack(analysis),
      "[importing] [importPack] → Error while importing Resource Pack | ",
      "pack.errors.import.rpFailed",
    );

  /** The behaviour and resource packs of a world or an add-on, as the flags allow. */
  const readPacksInto = async (holder: WorldPack | AddonPack, analysis: PackAnalysis, withResourcePack = true) => {
    const flags = get().importState.importFlags;
    if (analysis.hasBehaviorPack && flags.worldBehaviorPack) holder.behaviorPack = await readBehaviorFor(analysis);
    if (withResourcePack && analysis.hasResourcePack && flags.worldResourcePack) holder.resourcePack = await readResourceFor(analysis);
  };

  /** The texture-pack icon becomes the resource pack's when the pack is placed as a resource pack. */
  const moveTextureIcon = (analysis: PackAnalysis) => {
    if (!analysis.arts.textureIcon) return;
    analysis.arts.resourcePackIcon = analysis.arts.textureIcon;
    analysis.arts.textureIcon = null;
  };

  const readTexturePack = async (parts: ImportedParts, analysis: PackAnalysis, kind: ImportKind) => {
    const result = await get().importResourcePack(analysis);
    if (result.error || !result.response) {
      get().setImportStatus("texturePack", ImportStatus.ERROR_WHILE_IMPORTING);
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
        moveTextureIcon(analysis);
        setImportStatus("worldResourcePack", ImportStatus.IMPORTED);
        setImportStatus("addonPack", ImportStatus.IMPORTED);
        break;
      case "WORLD":
      case "DYNAMIC_WORLD":
        parts[kind === "WORLD" ? "worldPack" : "dynamicWorldPack"] = { resourcePack: pack };
        if (kind === "WORLD") analysis.isWorldPack = true;
        else analysis.isDynamicWorldPack = true;
        moveTextureIcon(analysis);
        setImportStatus("worldResourcePack", ImportStatus.IMPORTED);
        break;
      case "NORMAL":
      case "TEXTURE":
        parts.texturePack = pack;
        if (kind === "TEXTURE") analysis.isTexturePack = true;
        setImportStatus("texturePack", ImportStatus.IMPORTING);
        setImportStatus("texturePack", ImportStatus.IMPORTED);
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
    if (analysis.isWorldPack && flags.worldPack && !analysis.isDynamicWorldPack) {
      const world = await runReader(
        "worldPack",
        () => get().importWorldPack(analysis),
        "[importing] [importPack] → Error while importing world pack | ",
        "pack.errors.import.worldFailed",
      );
      parts.worldPack = { world };
      await readPacksInto(parts.worldPack, analysis, !analysis.isTexturePack);
    }
    if (flags.dynamicWorldPack && analysis.isDynamicWorldPack && !analysis.isWorldPack) {
      const world = await runReader(
        "dynamicWorldPack",
        () => get().importDynamicWorldPack(analysis),
        "[importing] [importPack] → Error while importing world pack | ",
        "pack.errors.import.dwpFailed",
      );
      parts.dynamicWorldPack = { world };
      await readPacksInto(parts.dynamicWorldPack, analysis, !analysis.isTexturePack);
    }
    if (analysis.isTexturePack && flags.texturePack) await readTexturePack(parts, analysis, kind);
    return parts;
  };

  /** The copy or the extraction, then the art loading and the saves; the message of a failure, or null. */
  const fillWorkTree = async (analysis: PackAnalysis, kind: ImportKind): Promise<string | null> => {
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
      const [arts, saved] = await Promise.allSettled([loadArts(), get().saveProject()]);
      toast.dismiss("clonning-folder");
      if (arts.status === "rejected") get().addError("[import] [importPack] →  Error while fixing arts | ", arts.reason);
      if (saved.status === "rejected") get().addError("[import] [importPack] →  Error while saving project | ", saved.reason);
      if (!copied) return "pack.errors.import.cloningFailed";
      if (arts.status === "rejected") return "pack.errors.import.fixArtsFailed";
      if (saved.status === "rejected") return "pack.errors.import.saveProjectFailed";
      toast.success(t("bw.clonedFolder"));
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
      await get().saveProject();
      debug("Saving Project [END]");
    } catch (error) {
      get().addError("[import] [importPack] →  Error while saving project | ", error);
      message = "pack.errors.import.saveProjectFailed";
    }
    toast.dismiss("unzipping-file");
    if (!extracted) return "bw.unzippingFileError";
    if (message) return message;
    toast.success(t("bw.unzippedFile"));
    void get().addDebug("unzipped file", new Date().toISOString());
    return null;
  };

  const runImport = async (kind: ImportKind, analysis: PackAnalysis, initial: InitialAnalyzeResult): Promise<string | null> => {
    const parts = await readParts(analysis, kind);
    get().setImportStatus("marketingArts", ImportStatus.IMPORTED);
    get().setImportStatus("storeArts", ImportStatus.IMPORTED);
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

  const arrangeArts = (merged: Project, open: Project | null, withArts: boolean): ProjectArts => {
    const openArts = open?.arts;
    const arts: ProjectArts = { ...merged.arts };
    for (const slot of SWITCHED_SLOTS) arts[slot] = withArts ? merged.arts[slot] : (openArts?.[slot] ?? null);
    const partnerArt = get().defaultPartnerArt;
    arts.partnerArt = withArts ? (merged.arts.partnerArt ?? (partnerArt ? { ...partnerArt } : null)) : (openArts?.partnerArt ?? null);
    arts.marketingArts = withArts ? merged.arts.marketingArts : (openArts?.marketingArts ?? []);
    arts.storeArts = withArts ? merged.arts.storeArts : (openArts?.storeArts ?? []);
    for (const slot of KEPT_SLOTS) arts[slot] = merged.arts[slot] ?? openArts?.[slot] ?? null;
    return arts;
  };

  /** Loads the source into memory (an archive) and runs the analysis over its entries. */
  const analyze = async (source: ImportSource) => {
    const previous = get().importedZipFile;
    let archive: ImportArchive | null = null;
    let names: readonly string[];
    let links: string[] = [];
    if (source.isFolder) {
      ({ names, links } = folderEntryNames(source.folder));
    } else {
      archive = await openImportArchive(source.file.bytes);
      names = archive.names;
    }
    if (previous && previous !== archive) previous.close();
    set({ importedZipFile: archive });
    setProgress("analyzing");
    const sourcePath = source.isFolder ? source.folderPath : source.filePath;
    const analysis = await analyzeSource({ names, archive, sourcePath, isFolder: source.isFolder });
    return { ...analysis, refused: [...analysis.refused, ...links], sourcePath };
  };

  const warnRefused = (refused: string[]) => {
    if (refused.length === 0) return;
    for (const name of refused) get().addWarn("[import] [analyzePackFile] → Passed over an entry that leads outside the content | ", name);
    toast.warning(get().t("pack.warnings.import.unsafeEntries", { count: String(refused.length) }), { id: "import-unsafe-entries" });
  };

  /** The source the picker chose, read into memory (a file) or listed (a folder). */
  const readPicked = async (picked: string, folder: boolean): Promise<ImportSource> => {
    setProgress("reading");
    if (folder) return { folder: await readDirRecursive(picked), folderPath: picked, isFolder: true };
    const bytes = await fs.readFile(picked);
    return { file: { name: lastSegment(picked), bytes }, filePath: picked, isFolder: false };
  };

  return {
    importState: freshImportState(),
    importedZipFile: null,
    initialAnalyzeResult: null,
    finishingUnzipping: false,
    importProgress: null,

    openFileOrFolder: async (kind, folder) => {
      if (!hasHostBridge()) return false;
      const picked = await dialog.open({ filters: [IMPORT_FILTER], multiple: false, directory: folder, recursive: folder });
      if (typeof picked !== "string") return false;
      let source: ImportSource;
      try {
        source = await readPicked(picked, folder);
      } catch (error) {
        get().addError("[import] [openFileOrFolder] → Couldn't read the chosen source | ", error);
        toast.error(t("pack.errors.import.sourceUnreadable"), { id: "import-source-error" });
        setProgress(null);
        return false;
      }
      let analysis: AnalyzedImport;
      try {
        analysis = await get().analyzePackFile(source, kind);
      } catch (error) {
        get().addError("[import] [openFileOrFolder] → The chosen file is not an archive the import can read | ", error);
        toast.error(t("pack.errors.import.notAnArchive"), { id: "import-source-error" });
        return false;
      } finally {
        setProgress(null);
      }
      if (isImportable(analysis.packAnalysis)) return true;
      toast.error(t("pack.errors.import.notValidPack"), { id: "import-source-error" });
      return false;
    },

    analyzePackFile: async (source, kind) => {
      const { packAnalysis, initialAnalyzeResult, refused, sourcePath } = await analyze(source);
      warnRefused(refused);
      changeState(() => ({ packAnalysis, initialAnalyzeResult, packFilePath: sourcePath, importFlags: importFlagsOf(packAnalysis, kind) }));
      const project = get().project;
      if (project) set({ project: { ...project, packAnalysis, initialAnalyzeResult } });
      return { packAnalysis, initialAnalyzeResult };
    },

    importPack: async (kind, givenAnalysis, givenInitial) => {
      void LogManager.info("|IMPORT| Importing Pack File [START]");
      get().setImportValue("importing", true);
      const state = get().importState;
      const found = givenAnalysis ?? state.packAnalysis;
      const initial = givenInitial ?? state.initialAnalyzeResult;
      const finish = (message: string | null): ImportResult => {
        get().setImportValue("fileLoaded", true);
        get().setImportValue("importing", false);
        setProgress(null);
        return { packAnalysis: found, initialAnalyzeResult: initial, error: message ? { message: t(message) } : null };
      };
      if (!found || !initial) {
        get().addError("[importing] [importPack] → Missing packAnalysis or initialAnalyze");
        get().setImportValue("importing", false);
        return { packAnalysis: null, initialAnalyzeResult: null, error: { message: t("pack.errors.import.missingPackAnalysis") } };
      }
      // The run may place a texture pack elsewhere; the analysis shown by the dialog stays as it was.
      const analysis: PackAnalysis = { ...found, arts: { ...found.arts } };
      try {
        return finish(await runImport(kind, analysis, initial));
      } catch (error) {
        if (error instanceof RunFailure) return finish(error.messageKey);
        get().addError("[importing] [importPack] → The import stopped | ", error);
        return finish("pack.errors.import.finishFailed");
      }
    },

    importSkinPack: async (analysis) => {
      const refused = guard(analysis, (a) => a.isSkinPack, "Not a Skin Pack");
      void get().addDebug("[DEBUG] [import] [importSkinPack] → Importing Skin Pack | ", analysis?.skinPackPaths);
      if (refused) return failedRead(refused);
      return readSkinPack(analysis!.skinPackPaths, readerSource(analysis!, analysis!.pathToReplace));
    },

    importWorldPack: (analysis) =>
      readPackFolder(analysis, {
        action: "importWorldPack",
        title: "World Pack",
        present: (a) => a.isWorldPack,
        missing: "Not a World Pack",
        read: (a) => readWorldPack(a.worldPackFilePaths, readerSource(a, contentPrefix(a))),
      }),

    importDynamicWorldPack: (analysis) =>
      readPackFolder(analysis, {
        action: "importDynamicWorldPack",
        title: "Dynamic World Pack",
        present: (a) => a.isDynamicWorldPack,
        missing: "Not a Dynamic World Pack",
        read: (a) => readDynamicWorldPack(a.worldPackFilePaths, readerSource(a, contentPrefix(a))),
      }),

    importBehaviorPack: (analysis) =>
      readPackFolder(analysis, {
        action: "importBehaviorPack",
        title: "Behavior Pack",
        present: (a) => a.hasBehaviorPack,
        missing: "No Behavior Pack found",
        read: (a) => readBehaviorPack(a.behaviorPack, readerSource(a, contentPrefix(a))),
      }),

    importResourcePack: (analysis) =>
      readPackFolder(analysis, {
        action: "importResourcePack",
        title: "Resource Pack",
        present: (a) => a.hasResourcePack,
        missing: "No Resource Pack found",
        read: (a) => readResourcePack(a.resourcePack, readerSource(a, contentPrefix(a))),
      }),

    importTexturePack: (analysis) =>
      readPackFolder(analysis, {
        action: "importTexturePack",
        title: "Texture Pack",
        present: (a) => a.isTexturePack,
        missing: "Not a Texture Pack",
        read: (a) => readResourcePack(a.resourcePack, readerSource(a, a.pathToReplace)),
      }),

    finishImportPackFile: async (analysis, parts, initial, kind) => {
      if (!analysis || !initial) {
        void get().addDebug("[DEBUG] [import] [finishImportPackFile] → No Pack Analysis found");
        return null;
      }
      if (!get().importedZipFile && !analysis.isFolder) {
        void get().addDebug("[DEBUG] [import] [finishImportPackFile] → No Zip File was imported");
        return null;
      }
      const open = get().project;
      const record: Project = { ...(await createDefaultProject(get, open, analysis, initial)), ...parts };
      const merged = await get().migrateProjects(record, kind);
      set({ project: { ...merged, arts: arrangeArts(merged, open, get().importState.importFlags.arts) } });
      await get().saveProject();
      await get().saveSession();
      return record;
    },

    cloneFolderProject: async (kind) => {
      void get().addDebug("[DEBUG] [clone] [cloneFolderProject] → Cloning Project");
      const project = withImportedType(get().project);
      if (!project) {
        get().addError("[cloning] [cloneFolderProject] → Project is null");
        return false;
      }
      set({ project });
      const copied = await clonePackFolder(project, kind);
      if (!copied) get().addError("[cloning] [cloneFolderProject] → Error while cloning pack");
      return copied;
    },

    unzipProject: async (kind) => {
      void get().addDebug("[DEBUG] [unzip] [unzipProject] → Unzipping Project");
      const project = withImportedType(get().project);
      if (!project) {
        void LogManager.error("[unzipping] [unzipProject] → Project is null");
        return false;
      }
      set({ project });
      const extracted = await unzipPack(project, kind);
      if (!extracted) void LogManager.error("[unzipping] [unzipProject] → Error while unzipping pack");
      return extracted;
    },

    finishUnzipping: async () => {
      set({ finishingUnzipping: true });
      const project = get().project;
      if (!project) return false;
      const reload = async (art: ProjectArts["marketingArts"][number], line: string) => {
        if (!art.path) return art;
        const file = await get().importImageFile(art.path);
        if (!file) {
          get().addError(line, art.path);
          return art;
        }
        return { ...art, file, url_blob_path: URL.createObjectURL(file) };
      };
      const [marketingArts, storeArts] = await Promise.all([
        Promise.all(project.arts.marketingArts.map((art) => reload(art, "[fix] [fixArts] → Error importing marketing art | "))),
        Promise.all(project.arts.storeArts.map((art) => reload(art, "[fix] [fixArts] → Error importing store art | "))),
      ]);
      const current = get().project ?? project;
      set({ project: { ...current, arts: { ...current.arts, marketingArts, storeArts } }, finishingUnzipping: false });
      await get().saveProject();
      await get().saveSession();
      return true;
    },

    fixArts: createArtLoader(get, set),

    importProject: async (imported, kind) => {
      const project = await get().migrateProjects(imported, kind);
      set({ project });
      await get().saveProject();
      await get().saveSession();
      return project;
    },

    setImportFlag: (flag, value) => changeState((state) => ({ importFlags: { ...state.importFlags, [flag]: value } })),
    setImportFlags: (flags) => changeState((state) => ({ importFlags: { ...state.importFlags, ...flags } })),
    setImportStatus: (item, status) => changeState((state) => ({ importStatus: { ...state.importStatus, [item]: status } })),
    setImportValue: (key, value) => changeState(() => ({ [key]: value })),
    resetImport: () => {
      void LogManager.info("|IMPORT| [resetImport] → Resetting Import");
      set({ importState: freshImportState(), importProgress: null });
    },
    getImportState: () => get().importState,
  };
};

/** A project the import created takes the pack type of its analysis before its content is placed. */
function withImportedType(project: Project | null): Project | null {
  if (!project || project.creationType !== "import") return project;
  return { ...project, packType: getPackTypeFromAnalysis(project.packAnalysis) };
}
