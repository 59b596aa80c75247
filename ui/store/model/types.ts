// The project record and its parts, as the whole web UI shares them.

export const PackType = {
  DYNAMIC_WORLD: "dynamic_world",
  WORLD: "world",
  SKIN: "skin",
  TEXTURE_PACK: "texture",
  WORLD_SKIN: "world_skin",
  DYNAMIC_WORLD_SKIN: "dynamic_world_skin",
  TEXTURE_SKIN: "texture_skin",
  WORLD_TEXTURE: "world_texture",
  DYNAMIC_WORLD_TEXTURE: "dynamic_world_texture",
  MASHUP: "mashup",
  ADD_ON: "add_on",
  NONE: "none",
} as const;
export type PackType = (typeof PackType)[keyof typeof PackType];

export const CreationType = {
  NEW: "new",
  IMPORT: "import",
  MIGRATION: "migration",
} as const;
export type CreationType = (typeof CreationType)[keyof typeof CreationType];

export const ImportType = {
  FILE: "FILE",
  FOLDER: "FOLDER",
  UNKNOWN: "UNKNOWN",
} as const;
export type ImportType = (typeof ImportType)[keyof typeof ImportType];

/** The kind of content the import dialog is opened for. */
export type ImportKind = "NORMAL" | "WORLD" | "DYNAMIC_WORLD" | "ADDON" | "TEXTURE" | "SKIN";

/** An in-memory file or archive; never written to disk as content. */
export type InMemoryFile = object;

/**
 * A part's kept archive: the entries of an archive on disk below `entriesBelow` that hold none of the
 * `leftOut` texts. The host extracts them into the part's folder when the project is packaged; no byte of
 * them passes through the page.
 */
export interface KeptArchive {
  archivePath: string;
  entriesBelow: string;
  leftOut: string[];
}

export function isKeptArchive(file: unknown): file is KeptArchive {
  if (typeof file !== "object" || file === null) return false;
  const kept = file as Partial<KeptArchive>;
  return typeof kept.archivePath === "string" && typeof kept.entriesBelow === "string" && Array.isArray(kept.leftOut);
}

export interface Translation {
  key: string;
  value: string;
}

export interface PackText {
  packTextLanguage: string;
  packName: string;
  packDescription: string;
  translations: Translation[];
}

export interface ManifestHeader {
  name?: string;
  description?: string;
  uuid?: string;
  /** A version field stores a text that is not a version as it was typed; packaging refuses it. */
  version?: number[] | string;
  min_engine_version?: number[] | string;
  base_game_version?: number[] | string;
  lock_template_options?: boolean;
  allow_random_seed?: boolean;
  pack_scope?: string;
  [member: string]: unknown;
}

export interface ManifestModule {
  type: string;
  uuid: string;
  version: number[] | string;
  [member: string]: unknown;
}

export type ManifestDependency = { uuid: string; version: number[] | string } | { module_name: string; version: number[] | string };

export interface ManifestMetadata {
  authors?: string[];
  license?: string;
  url?: string;
  product_type?: string;
  [member: string]: unknown;
}

export interface Manifest {
  format_version: number;
  header: ManifestHeader;
  modules: ManifestModule[];
  dependencies?: ManifestDependency[];
  metadata?: ManifestMetadata;
  [member: string]: unknown;
}

export interface PackPart {
  file: KeptArchive | InMemoryFile | null;
  filePath: string;
  defaultLangIndex: number;
  importType: ImportType;
  texts: PackText[];
  manifest: Manifest;
  folderName?: string;
  packName?: string;
}

export interface WorldPack {
  world?: PackPart;
  resourcePack?: PackPart;
  behaviorPack?: PackPart;
}

export interface AddonPack {
  behaviorPack?: PackPart;
  resourcePack?: PackPart;
}

export interface Skin {
  name: string;
  file_name: string;
  file_path: string;
  url_blob_path: string;
  file?: InMemoryFile;
  price: "free" | "paid";
  model: "default" | "slim";
}

export interface SkinsJsonEntry {
  localization_name: string;
  geometry: string;
  texture: string;
  type: string;
}

export interface SkinsJson {
  skins: SkinsJsonEntry[];
  serialize_name: string;
  localization_name: string;
}

export interface SkinPack {
  manifest: Manifest;
  skinList: Skin[];
  skinsJSON: SkinsJson;
  skinResolution: string | null;
  texts: PackText[];
  defaultLangIndex: number;
  importType: ImportType;
}

export interface Art {
  path: string;
  virtual_path: string;
  local_path?: string;
  url_blob_path: string;
  file: InMemoryFile | null;
  size?: string;
  favorite?: boolean;
}

export interface ProjectArts {
  keyArt: Art | null;
  partnerArt: Art | null;
  panorama: Art | null;
  marketingArts: Art[];
  storeArts: Art[];
  packIcon: Art | null;
  thumbnail: Art | null;
  worldIcon: Art | null;
  resourcePackIcon: Art | null;
  behaviorPackIcon: Art | null;
  textureIcon: Art | null;
  customKeyArt?: boolean;
  customPanorama?: boolean;
}

/** The slots of `ProjectArts` that hold one art. */
export type SingleArtSlot = Exclude<keyof ProjectArts, "marketingArts" | "storeArts" | "customKeyArt" | "customPanorama">;
/** Every art slot, lists included. */
export type ArtKind = SingleArtSlot | "marketingArts" | "storeArts";

export interface ProjectPaths {
  basePath: string;
  outPath: string;
  fileOrFolderPath: string;
}

/** An art file found by the analysis: its path inside the work tree. */
export interface AnalysisArt {
  path: string;
}

/** An icon found by the analysis, loaded from the work tree after the copy or extraction. */
export interface AnalysisIcon extends AnalysisArt {
  url_blob_path: string;
  file: InMemoryFile | null;
}

export interface AnalysisArts {
  textureIcon: AnalysisArt | null;
  keyArt: AnalysisArt | null;
  partnerArt: AnalysisArt | null;
  panorama: AnalysisArt | null;
  packIcon: AnalysisArt | null;
  thumbnail: AnalysisArt | null;
  worldIcon: AnalysisArt | null;
  resourcePackIcon: AnalysisArt | null;
  behaviorPackIcon: AnalysisArt | null;
  marketingArts: AnalysisArt[];
  storeArts: AnalysisArt[];
}

export interface AnalysedPackFolder {
  textFiles: string[];
  langJson: string;
  path: string;
  folderName: string;
  packIcon: AnalysisIcon | null;
  manifest: string;
}

/** A behaviour or resource pack, or a folder without a manifest, the import leaves out: its folder as the source names it. */
export interface LeftOutPack {
  kind: "behaviorPack" | "resourcePack" | "folder";
  folder: string;
}

export interface PackAnalysis {
  isSkinPack: boolean;
  isWorldPack: boolean;
  isDynamicWorldPack: boolean;
  isTexturePack: boolean;
  isAddonPack: boolean;
  isResourcePack: boolean;
  hasContent: boolean;
  defaultPackName: string;
  skinPackPaths: {
    skinFiles: string[];
    textFiles: string[];
    manifest: string;
    text_json: string;
    skins_json: string;
  };
  worldPackFilePaths: {
    textFiles: string[];
    manifest: string;
    textJson: string;
    world_icon: AnalysisIcon | null;
    world_behavior_packs_json: string;
    world_resource_packs_json: string;
    path: string;
  };
  hasBehaviorPack: boolean;
  hasResourcePack: boolean;
  hasMarketingArts: boolean;
  hasStoreArts: boolean;
  behaviorPack: AnalysedPackFolder;
  resourcePack: AnalysedPackFolder;
  /** The world's own resource pack when a texture pack, held in `resourcePack`, stands beside the world. */
  worldResourcePack?: AnalysedPackFolder;
  /** Packs beyond the one of each kind a project keeps: neither read nor copied nor extracted. */
  leftOutPacks?: LeftOutPack[];
  /** The folder an add-on was zipped in ("My Addon/"), which the copy and the extraction leave out of every name. */
  topFolder?: string;
  arts: AnalysisArts;
  fileOrFolderPath: string;
  pathToReplace: string | null;
  isFolder: boolean;
}

/** The first-pass layout flags of an import: format flags read from the entry names and manifests. */
export interface InitialAnalyzeResult {
  hasContent: boolean;
  hasSkinPackFormat: boolean;
  hasWorldPackFormat: boolean;
  hasMcWorldFormat: boolean;
  hasMcTemplateFormat: boolean;
  hasResourcePackFormat: boolean;
  hasBehaviorPackFormat: boolean;
  hasMcAddonFormat: boolean;
  isMcAddon: boolean;
  hasWorldFiles: boolean;
  mcAddonBPManifestPath: string;
  mcAddonRPManifestPath: string;
  mcAddonRPFolderName: string;
  mcAddonBPFolderName: string;
  rpFolderName: string;
  bpFolderName: string;
  isFlatAddonRp: boolean;
  isFlatAddonBp: boolean;
  isBehaviorPack: boolean;
  isResourcePack: boolean;
  isTexturePack: boolean;
}

export interface Project {
  uuid: string;
  packType: PackType;
  addonPack: AddonPack | null;
  dateCreated: number;
  dateUpdated: number;
  worldPack: WorldPack | null;
  dynamicWorldPack: WorldPack | null;
  skinPack: SkinPack | null;
  texturePack: PackPart | null;
  arts: ProjectArts;
  paths: ProjectPaths;
  packAnalysis: PackAnalysis | null;
  initialAnalyzeResult: InitialAnalyzeResult | null;
  creationType: CreationType;
}

export type OutputLogType = "INFO" | "ERROR" | "WARN" | "DEBUG";

export interface OutputLog {
  type: OutputLogType;
  message: string;
  date: Date;
}

export interface SidebarSteps {
  title: string[];
  stepsPath: string[];
}
