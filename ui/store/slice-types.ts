// The types every slice of the application store shares: its set and get operations, and the members of the
// store's own slices (session, project, settings) with what those call of the features. A slice's set and get
// reach the state it needs, named by the slice; only the composition root knows the whole store.
import type { ChangelogEntry } from "./changelog";
import type { GameVersionOption } from "./game-versions";
import type { ArtKind, ImportKind, InMemoryFile, OutputLog, PackPart, PackText, PackType, Project, ProjectArts, Translation, WorldPack } from "./model/types";

/** Merges a partial state, or one made from the current state, into the store. */
export type AppSet<S> = (partial: Partial<S> | ((state: S) => Partial<S>)) => void;
/** The current state. */
export type AppGet<S> = () => S;
/** A slice: its members `T`, made from the set and get of the state `S` it reads and calls. */
export type SliceCreator<T, S = T> = (set: AppSet<S>, get: AppGet<S>) => T;

/** "session.json" as the host writes it; the page adds `project`. */
export type SessionRecord = Record<string, unknown>;

export interface SessionSlice {
  loadedSession: boolean;
  sessionUUID: string;
  session: SessionRecord | null;
  checkNewVersion: boolean;
  foundNewVersion: boolean;
  downloadNewVersion: boolean;
  outputLogs: OutputLog[];
  loadSession: () => Promise<void>;
  /** This run's session uuid, waited for while the host has none yet; empty when it names none in time. */
  waitForSessionUuid: () => Promise<string>;
  saveSession: () => Promise<void>;
  saveAllData: () => Promise<void>;
  resetSession: () => void;
  setOutputLogs: (logs: OutputLog[]) => void;
  setCheckNewVersion: (value: boolean) => void;
  setFoundNewVersion: (value: boolean) => void;
  setDownloadNewVersion: (value: boolean) => void;
  addError: (message: string, ...values: unknown[]) => void;
  addInfo: (message: string, ...values: unknown[]) => void;
  addWarn: (message: string, ...values: unknown[]) => void;
  addDebug: (message: string, ...values: unknown[]) => Promise<void>;
  addLogByType: (type: string, message: string, ...values: unknown[]) => void;
  executePerformanceTest: <T>(type: string, label: string, action: () => Promise<T>) => Promise<T>;
}

export type TextTarget =
  | "SKIN"
  | "WORLD"
  | "WORLD_BEHAVIOR_PACK"
  | "WORLD_RESOURCE_PACK"
  | "DYNAMIC_WORLD"
  | "DYNAMIC_WORLD_BEHAVIOR_PACK"
  | "DYNAMIC_WORLD_RESOURCE_PACK"
  | "ADDON_BEHAVIOR_PACK"
  | "ADDON_RESOURCE_PACK"
  | "NONE";

export interface TextActions {
  updateTextName: (target: TextTarget, name: string) => void;
  updateTextDescription: (target: TextTarget, description: string, index?: number) => void;
  updateTextValue: (target: TextTarget, value: string, textIndex: number, translationIndex: number) => void;
}

export interface LanguageActions {
  getIndexByLanguage: (target: TextTarget, language: string) => number;
  addLanguage: (target: TextTarget, text: PackText) => number;
  removeLanguage: (target: TextTarget, index: number) => void;
  addLanguageKey: (target: TextTarget, language: string, translation: Translation) => void;
  removeLanguageKey: (target: TextTarget, language: string, translationIndex: number) => void;
}

/** The art feature's removals that the project slice calls when a part or an art goes. */
export interface ArtRemovalActions {
  deleteArt: (kind: ArtKind, index?: number) => Promise<void>;
  deletePackPropsByType: (packType: PackType) => Promise<void>;
}

export type ResetWorldKind = "BEHAVIOR_PACK" | "RESOURCE_PACK" | "WORLD" | "DYNAMIC_WORLD";
export type PackPropsTarget = "ADDON" | "TEXTURE_PACK";

export interface ProjectSlice extends LanguageActions {
  project: Project | null;
  importedOrEditedProject: boolean;
  outputZipFile: string | undefined;
  packaging: boolean;
  passedForPackaging: boolean;
  packagingError: boolean;
  /** The host's text of why the last save of the project failed; null once it has been saved. */
  saveFailure: string | null;
  createProject: (packType: PackType | null) => Promise<Project | null>;
  saveProject: () => Promise<void>;
  setProject: (project: Project | null) => void;
  setImportedOrEditedProject: (value: boolean) => void;
  setOutputZipFile: (path: string | undefined) => void;
  setPackaging: (value: boolean) => void;
  setPassedForPackaging: (value: boolean) => void;
  setPackagingError: (value: boolean) => void;
  isEditing: (packType?: string) => boolean;
  mergeArts: (importedArts: ProjectArts, building: Project) => Promise<ProjectArts>;
  migrateProjects: (imported: Project, kind: ImportKind) => Promise<Project>;
  importImageFile: (path: string) => Promise<File | null>;
  updateWorldPackProps: (props: Partial<WorldPack>) => void;
  updateResourcePackProps: (props: Partial<PackPart>, target: PackPropsTarget) => void;
  updateBehaviorPackProps: (props: Partial<PackPart>, target: PackPropsTarget) => void;
  resetTexture: () => Promise<boolean>;
  resetWorld: (kind: ResetWorldKind) => Promise<boolean>;
  goForward: () => string;
  goBackward: () => string;
  getCurrentStepRoute: () => string;
  startFreshProject: () => Promise<void>;
  debugProject: () => void;
  getColorByPackType: () => string;
  fixProjectTexts: (project: Project) => Project;
}

export const ProjectAuthorsSelectedType = {
  OVERRIDE: "OVERRIDE",
  MERGE: "MERGE",
  KEEP: "KEEP",
} as const;
export type ProjectAuthorsSelectedType = (typeof ProjectAuthorsSelectedType)[keyof typeof ProjectAuthorsSelectedType];

export interface DefaultPartnerArt {
  file: InMemoryFile | null;
  path: string;
  url_blob_path: string;
  virtual_path: string;
}

export type PartnerArtUploadResult = { success: true } | { success: false; message: string; correctSize?: string; fileName?: string };

/** The image code the default partner art needs; it loads with the first partner art chosen. */
export interface PartnerArtImages {
  /** An image element whose src is a new object URL the caller owns. */
  loadImage: (file: Blob) => Promise<HTMLImageElement>;
  convertToJpg: (file: Blob, name?: string) => Promise<File>;
}

export interface SettingsValues {
  language: string;
  debug: boolean;
  minecraftVersions: GameVersionOption[];
  defaultPartnerArt: DefaultPartnerArt | null;
  defaultPartnerArtEnabled: boolean;
  autoImportPackIcon: boolean;
  autoImportFile: boolean;
  deleteProjectEveryTime: number;
  animatedLayout: boolean;
  projectMetadataAuthors: string[];
  projectMetadataUrl: string | undefined;
  projectMetadataAuthorsSelectedType: ProjectAuthorsSelectedType;
}

export interface SettingsSlice extends SettingsValues, TextActions {
  changelogs: ChangelogEntry[];
  loaded: boolean;
  /** Where this run kept a settings file it could not read, until the user has closed the notice about it. */
  settingsKeptAside: string | null;
  dismissSettingsKeptAside: () => void;
  loadSettings: () => Promise<void>;
  saveSettings: (delay?: number) => Promise<boolean>;
  changeDebug: (value: boolean) => Promise<void>;
  changeDeleteProjectEveryTime: (days: number) => void;
  changeAutoImportPackIcon: (value: boolean) => Promise<void>;
  changeAutoImportFile: (value: boolean) => Promise<void>;
  changeAnimatedLayout: (value: boolean) => Promise<void>;
  changeDefaultPartnerArt: (value: boolean) => Promise<void>;
  changeProjectAuthors: (authors: string[]) => void;
  setProjectAuthorsSelectedType: (mode: ProjectAuthorsSelectedType) => void;
  changeProjectMetadataUrl: (url: string | undefined) => void;
  uploadDefaultPartnerArt: (file: File) => Promise<PartnerArtUploadResult>;
  deleteDefaultPartnerArt: () => Promise<void>;
  getLatestMinecraftVersions: (force?: boolean) => Promise<void>;
  getLatestChangelogs: () => Promise<void>;
  purgeOldProjects: (days?: number) => Promise<void>;
}
