// The import slice: one import from the chosen source to a saved project.
import { toast } from "sonner";
import { LogManager } from "@/diagnostics";
import { dialog, fs, hasHostBridge, UNKNOWN_FAILURE } from "@/host";
import {
  ArchiveRefused,
  NestedArchiveRefused,
  analyzeSource,
  folderEntryNames,
  holdsOwnResourcePack,
  isImportable,
  lastSegment,
  openImportArchive,
  readDirRecursive,
  type ImportArchive,
  type LeftOutEntry,
  type LeftOutReason,
} from "@/import";
import { freshImportState, type ImportFlags, type ImportState } from "./import-state";
import { createArtLoader } from "./import-arts";
import { createPartActions } from "./import-part-actions";
import { createDefaultProject } from "./import-project";
import { createImportRun } from "./import-run";
import { SessionNotReady, stepFailedMessage, type FailedStep } from "./import-failures";
import type { AnalyzedImport, ImportNeeds, ImportSlice, ImportSource, ImportStep } from "./import-types";
import { clonePackFolder, keepImportedArchive, unzipPack } from "./import-work-tree";
import { getPackTypeFromAnalysis } from "@/store/model/pack-type";
import { unpackedArchivePath } from "@/store/paths";
import type { ImportKind, PackAnalysis, Project, ProjectArts } from "@/store/model/types";
import type { SliceCreator } from "@/store/slice-types";

export type { AnalyzedImport, ImportedParts, ImportProgress, ImportResult, ImportSlice, ImportSource, ImportStep, NamedFile } from "./import-types";

/** The open dialog's filter of importable files. */
export const IMPORT_FILTER = {
  name: "Minecraft Pack",
  extensions: ["application", "x-zip-compressed", "mctemplate", "mcworld", "zip", "rar", "mcaddon", "mcpack"],
};

function importFlagsOf(analysis: PackAnalysis, kind: ImportKind): ImportFlags {
  return {
    skinPack: analysis.isSkinPack,
    addonPack: analysis.isAddonPack,
    texturePack: analysis.isTexturePack || analysis.isResourcePack,
    worldPack: analysis.isWorldPack && !analysis.isDynamicWorldPack,
    dynamicWorldPack: analysis.isDynamicWorldPack,
    worldBehaviorPack: analysis.hasBehaviorPack,
    worldResourcePack: holdsOwnResourcePack(analysis) || (analysis.isTexturePack && kind === "ADDON"),
    arts: analysis.hasMarketingArts || analysis.hasStoreArts,
  };
}

/** The log's words for each reason an entry is passed over. */
const REFUSAL_LINES: Record<LeftOutReason, string> = {
  nul: "holds a NUL byte",
  control_characters: "holds control characters",
  leads_outside: "leads outside the content",
  path_too_long: "has a path too long",
  link: "is a link",
  name_too_long: "has a name part longer than 255 bytes",
  memory_limit: "needs more memory to unpack than allowed",
  unknown_method: "is compressed with a method that is not read",
};

/** Single art slots the arts switch governs, and those every import keeps. */
const SWITCHED_SLOTS = ["keyArt", "panorama", "packIcon", "thumbnail"] as const;
const KEPT_SLOTS = ["worldIcon", "resourcePackIcon", "behaviorPackIcon", "textureIcon"] as const;

export const createImportSlice: SliceCreator<ImportSlice, ImportNeeds> = (set, get) => {
  const setProgress = (step: ImportStep | null, percent: number | null = null) => set({ importProgress: step ? { step, percent } : null });

  const changeState = (change: (state: ImportState) => Partial<ImportState>) => {
    const state = get().importState;
    set({ importState: { ...state, importFlags: { ...state.importFlags }, importStatus: { ...state.importStatus }, ...change(state) } });
  };

  const t = (key: string) => get().t(key);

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

  /**
   * Opens the source (an archive's list of entries, read where it lies) and runs the analysis over its
   * entries. An archive refused on opening or while its texts are read leaves the store as it was.
   */
  /** The session's uuid, waited for: an import started as the window opens may come before the host names it. */
  const sessionUuid = async () => {
    const uuid = await get().waitForSessionUuid();
    if (!uuid) throw new SessionNotReady();
    return uuid;
  };

  const analyze = async (source: ImportSource) => {
    let archive: ImportArchive | null = null;
    let names: readonly string[];
    let links: LeftOutEntry[] = [];
    if (source.isFolder) {
      ({ names, links } = folderEntryNames(source.folder));
    } else {
      archive = await openImportArchive(source.filePath, async () => unpackedArchivePath(await sessionUuid()));
      names = archive.names;
    }
    setProgress("analyzing");
    const sourcePath = source.isFolder ? source.folderPath : source.filePath;
    const analysis = await analyzeSource({ names, archive, sourcePath, isFolder: source.isFolder });
    if (archive?.refusal) {
      archive.close();
      throw archive.refusal;
    }
    const previous = get().importedZipFile;
    if (previous && previous !== archive) previous.close();
    set({ importedZipFile: archive });
    return { ...analysis, refused: [...analysis.refused, ...links], sourcePath };
  };

  /** The parts' kept archives move from the source to the host's copy of it in the project folder. */
  const keepPartArchives = async () => {
    const project = get().project;
    const kept = project ? await keepImportedArchive(project, get().importedZipFile?.path) : null;
    if (kept) set({ project: { ...kept } });
    return kept !== null;
  };

  const warnRefused = (refused: LeftOutEntry[]) => {
    if (refused.length === 0) return;
    for (const entry of refused) get().addWarn(`[import] [analyzePackFile] → Passed over an entry that ${REFUSAL_LINES[entry.reason]} | `, entry.name);
    toast.warning(get().t("pack.warnings.import.unsafeEntries", { count: String(refused.length) }), { id: "import-unsafe-entries" });
  };

  /** The source the picker chose: a file, which stays where it is, or a folder, listed. */
  const readPicked = async (picked: string, folder: boolean): Promise<ImportSource> => {
    setProgress("reading");
    if (folder) return { folder: await readDirRecursive(picked), folderPath: picked, isFolder: true };
    if (!(await fs.stat(picked)).isFile) throw new Error(`Not a file: ${picked}`);
    return { file: { name: lastSegment(picked) }, filePath: picked, isFolder: false };
  };

  return {
    importState: freshImportState(),
    importedZipFile: null,
    initialAnalyzeResult: null,
    finishingUnzipping: false,
    importProgress: null,

    openFileOrFolder: async (kind, folder) => {
      if (!hasHostBridge()) return false;
      // A folder picker takes no file filter: the chooser would hide every folder whose name it does not match.
      const picked = await dialog.open({ filters: folder ? undefined : [IMPORT_FILTER], multiple: false, directory: folder, recursive: folder });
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
        // Only a refusal is the file's own fault; anything else is told as the step it stopped in.
        const refused = error instanceof ArchiveRefused || error instanceof NestedArchiveRefused;
        const step: FailedStep = error instanceof SessionNotReady ? "session" : (get().importProgress?.step ?? "reading");
        if (refused) get().addError("[import] [openFileOrFolder] → The chosen file is not an archive the import can read | ", error);
        else get().addError(`[import] [openFileOrFolder] → The import stopped while ${step} | `, error);
        toast.error(refused ? refusalMessage(get().t, error) : stepFailedMessage(get().t, step), { id: "import-source-error" });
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
      changeState(() => ({
        packAnalysis,
        initialAnalyzeResult,
        packFilePath: sourcePath,
        importFlags: importFlagsOf(packAnalysis, kind),
        leftOutEntries: refused,
      }));
      const project = get().project;
      if (project) {
        // Only the first analysis of this import holds the project's own records.
        const kept = get().importState.openProjectAnalysis;
        if (kept?.uuid !== project.uuid) {
          const own = { uuid: project.uuid, packAnalysis: project.packAnalysis ?? null, initialAnalyzeResult: project.initialAnalyzeResult ?? null };
          changeState(() => ({ openProjectAnalysis: own }));
        }
        set({ project: { ...project, packAnalysis, initialAnalyzeResult } });
      }
      return { packAnalysis, initialAnalyzeResult };
    },

    importPack: createImportRun(get, set),

    ...createPartActions(get),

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
      // Saved once, when the work tree is filled: the record of a large add-on takes a while to write.
      set({ project: { ...merged, arts: arrangeArts(merged, open, get().importState.importFlags.arts) } });
      return record;
    },

    cloneFolderProject: async (kind) => {
      void get().addDebug("[DEBUG] [clone] [cloneFolderProject] → Cloning Project");
      const project = withImportedType(get().project);
      if (!project) {
        get().addError("[cloning] [cloneFolderProject] → Project is null");
        return UNKNOWN_FAILURE;
      }
      set({ project });
      const copied = await clonePackFolder(project, kind);
      if (copied !== true) get().addError("[cloning] [cloneFolderProject] → Error while cloning pack | ", copied);
      return copied;
    },

    unzipProject: async (kind) => {
      void get().addDebug("[DEBUG] [unzip] [unzipProject] → Unzipping Project");
      const project = withImportedType(get().project);
      if (!project) {
        void LogManager.error("[unzipping] [unzipProject] → Project is null");
        return UNKNOWN_FAILURE;
      }
      set({ project });
      const extraction = await unzipPack(project, kind, get().importedZipFile?.path);
      if (!extraction.extracted) {
        void LogManager.error("[unzipping] [unzipProject] → Error while unzipping pack | ", extraction.failure);
        return extraction.failure ?? UNKNOWN_FAILURE;
      }
      // The host's list is the whole one: it also names the paths too long for the work tree.
      changeState(() => ({ leftOutEntries: extraction.leftOut }));
      if (await keepPartArchives()) return true;
      void LogManager.error("[unzipping] [unzipProject] → Error while keeping the part archives");
      return UNKNOWN_FAILURE;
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

    setImportFlag: async (flag, value) => changeState((state) => ({ importFlags: { ...state.importFlags, [flag]: value } })),
    setImportFlags: async (flags) => changeState((state) => ({ importFlags: { ...state.importFlags, ...flags } })),
    setImportStatus: async (item, status) => changeState((state) => ({ importStatus: { ...state.importStatus, [item]: status } })),
    setImportValue: async (key, value) => changeState(() => ({ [key]: value })),
    resetImport: async () => {
      void LogManager.info("|IMPORT| [resetImport] → Resetting Import");
      // The import is over: an archive the host unpacked for it goes with it.
      get().importedZipFile?.close();
      set({ importState: freshImportState(), importProgress: null, importedZipFile: null });
    },
    getImportState: async () => get().importState,
  };
};

/** What the user reads when an archive cannot be imported: why it was refused, where the reader says so. */
function refusalMessage(t: (key: string, values?: Record<string, string>) => string, error: unknown): string {
  if (error instanceof NestedArchiveRefused) {
    if (error.unreadable) return t("pack.errors.import.nestedUnreadable", { name: error.entry });
    return t("pack.errors.import.nestedRefused", { name: error.entry, reason: t(`pack.errors.import.refusal.${error.reason}`) });
  }
  if (!(error instanceof ArchiveRefused) || error.reason === "not_an_archive") return t("pack.errors.import.notAnArchive");
  return t("pack.errors.import.archiveRefused", { reason: t(`pack.errors.import.refusal.${error.reason}`) });
}

/** A project the import created takes the pack type of its analysis before its content is placed. */
function withImportedType(project: Project | null): Project | null {
  if (!project || project.creationType !== "import") return project;
  return { ...project, packType: getPackTypeFromAnalysis(project.packAnalysis) };
}
