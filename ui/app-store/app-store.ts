// The composition root: every slice, the store's own and the features', merged into one store, which the
// features read through the store's `useAppStore`.
import { create } from "zustand";
import type { ArtSlice } from "@/art/slice/art-slice";
import { createSkinEditorSlice } from "@/editors/skin-editor/skin-editor-slice";
import { skinEditorStart } from "@/editors/skin-editor/skin-editor-state";
import { createI18nSlice } from "@/i18n";
import type { ImportSlice } from "@/import/slice/import-slice";
import { freshImportState } from "@/import/slice/import-state";
import type { PackagingSlice } from "@/packaging/packaging-slice";
import { lazySlice } from "@/store/lazy-slice";
import { createProjectSlice } from "@/store/project-slice";
import { createSessionSlice } from "@/store/session-slice";
import { createSettingsSlice } from "@/store/settings-slice";
import type { AppState } from "@/store/app-state";
import { exposeStoreToTests } from "@/store/test-hook";
import { bindAppStore, type AppStore } from "@/store/use-app-store";

const importSlice = {
  load: () => import("@/import/slice/import-slice").then((slice) => slice.createImportSlice),
  fields: { importState: freshImportState(), importedZipFile: null, initialAnalyzeResult: null, finishingUnzipping: false, importProgress: null },
  actions: {
    openFileOrFolder: true,
    analyzePackFile: true,
    importPack: true,
    finishImportPackFile: true,
    cloneFolderProject: true,
    unzipProject: true,
    fixArts: true,
    finishUnzipping: true,
    importProject: true,
    setImportFlag: true,
    setImportFlags: true,
    setImportStatus: true,
    setImportValue: true,
    resetImport: true,
    getImportState: true,
    importSkinPack: true,
    importWorldPack: true,
    importDynamicWorldPack: true,
    importBehaviorPack: true,
    importResourcePack: true,
    importWorldResourcePack: true,
    importTexturePack: true,
  },
} as const;

const packagingSlice = {
  load: () => import("@/packaging/packaging-slice").then((slice) => slice.createPackagingSlice),
  fields: { packagingRunning: false, packagedUnfinished: false },
  actions: {
    packageProject: true,
    handlePackaging: true,
    packagePack: true,
    getOutputFolder: true,
    finishPackaging: true,
    clearOutFolders: true,
    fixProjectMetadata: true,
  },
} as const;

const artSlice = {
  load: () => import("@/art/slice/art-slice").then((slice) => slice.createProjectArtSlice(skinEditorStart)),
  fields: {},
  actions: {
    onKeyArtFileChange: true,
    onUploadMultipleArtFiles: true,
    duplicateDefaultIcon: true,
    loadArtsFromFile: true,
    deleteArt: true,
    deletePackPropsByType: true,
    resetArtFiles: true,
    resetWorldFiles: true,
    deleteArtFile: true,
    applyDefaultPartnerArt: true,
    saveAllArts: true,
    renameArts: true,
    toggleFavouriteMarketingArt: true,
    moveArt: true,
  },
} as const;

/** What closing the project puts back in the features' members. */
const freshFeatureStates = (): Partial<AppState> => ({ importState: freshImportState(), ...skinEditorStart() });

/** The image code of the default partner art, loaded with the first one chosen. */
const loadPartnerArtImages = () => import("@/art/images");

const codeLoaders = new WeakMap<AppStore, () => Promise<void>>();

/** A new application store; the page has one, tests make their own. */
export function createAppStore(): AppStore {
  let loaders: Array<() => Promise<void>> = [];
  const store = create<AppState>()((set, get) => {
    const imports = lazySlice<ImportSlice, AppState>(set, get, { ...importSlice, fields: { ...importSlice.fields, importState: freshImportState() } });
    const packaging = lazySlice<PackagingSlice, AppState>(set, get, packagingSlice);
    const arts = lazySlice<ArtSlice, AppState>(set, get, artSlice);
    loaders = [imports.load, packaging.load, arts.load];
    return {
      ...createSessionSlice(freshFeatureStates)(set, get),
      ...createProjectSlice(set, get),
      ...packaging.members,
      ...arts.members,
      ...createSettingsSlice(loadPartnerArtImages)(set, get),
      ...createSkinEditorSlice(set, get),
      ...imports.members,
      ...createI18nSlice(set, get),
    };
  });
  codeLoaders.set(store, () => Promise.all(loaders.map((load) => load())).then(() => undefined));
  return store;
}

// The page's store, which every `useAppStore` reads.
const pageStore = createAppStore();
bindAppStore(pageStore);
exposeStoreToTests(pageStore);

/** Loads the code of the store's lazily loaded slices (import, packaging, art) and puts their actions in place: of the page's store, or of one a test made. */
export function loadStoreCode(store: AppStore = pageStore): Promise<void> {
  return codeLoaders.get(store)?.() ?? Promise.resolve();
}
