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
import { lazySlice, type LazySliceParts } from "@/store/lazy-slice";
import { createProjectSlice } from "@/store/project-slice";
import { createSessionSlice } from "@/store/session-slice";
import { createSettingsSlice } from "@/store/settings-slice";
import type { AppState } from "@/store/app-state";
import { exposeStoreToTests } from "@/store/test-hook";
import { bindAppStore, type AppStore } from "@/store/use-app-store";

const importSlice: LazySliceParts<ImportSlice, AppState> = {
  load: () => import("@/import/slice/import-slice").then((slice) => slice.createImportSlice),
  fields: { importState: freshImportState(), importedZipFile: null, initialAnalyzeResult: null, finishingUnzipping: false, importProgress: null },
  actions: (later) => ({
    openFileOrFolder: later((slice) => slice.openFileOrFolder),
    analyzePackFile: later((slice) => slice.analyzePackFile),
    importPack: later((slice) => slice.importPack),
    finishImportPackFile: later((slice) => slice.finishImportPackFile),
    cloneFolderProject: later((slice) => slice.cloneFolderProject),
    unzipProject: later((slice) => slice.unzipProject),
    fixArts: later((slice) => slice.fixArts),
    finishUnzipping: later((slice) => slice.finishUnzipping),
    importProject: later((slice) => slice.importProject),
    setImportFlag: later((slice) => slice.setImportFlag),
    setImportFlags: later((slice) => slice.setImportFlags),
    setImportStatus: later((slice) => slice.setImportStatus),
    setImportValue: later((slice) => slice.setImportValue),
    resetImport: later((slice) => slice.resetImport),
    getImportState: later((slice) => slice.getImportState),
    importSkinPack: later((slice) => slice.importSkinPack),
    importWorldPack: later((slice) => slice.importWorldPack),
    importDynamicWorldPack: later((slice) => slice.importDynamicWorldPack),
    importBehaviorPack: later((slice) => slice.importBehaviorPack),
    importResourcePack: later((slice) => slice.importResourcePack),
    importWorldResourcePack: later((slice) => slice.importWorldResourcePack),
    importTexturePack: later((slice) => slice.importTexturePack),
  }),
};

const packagingSlice: LazySliceParts<PackagingSlice, AppState> = {
  load: () => import("@/packaging/packaging-slice").then((slice) => slice.createPackagingSlice),
  fields: { packagingRunning: false, packagedUnfinished: false },
  actions: (later) => ({
    packageProject: later((slice) => slice.packageProject),
    handlePackaging: later((slice) => slice.handlePackaging),
    packagePack: later((slice) => slice.packagePack),
    getOutputFolder: later((slice) => slice.getOutputFolder),
    finishPackaging: later((slice) => slice.finishPackaging),
    clearOutFolders: later((slice) => slice.clearOutFolders),
    fixProjectMetadata: later((slice) => slice.fixProjectMetadata),
  }),
};

const artSlice: LazySliceParts<ArtSlice, AppState> = {
  load: () => import("@/art/slice/art-slice").then((slice) => slice.createProjectArtSlice(skinEditorStart)),
  fields: {},
  actions: (later) => ({
    onKeyArtFileChange: later((slice) => slice.onKeyArtFileChange),
    onUploadMultipleArtFiles: later((slice) => slice.onUploadMultipleArtFiles),
    duplicateDefaultIcon: later((slice) => slice.duplicateDefaultIcon),
    loadArtsFromFile: later((slice) => slice.loadArtsFromFile),
    deleteArt: later((slice) => slice.deleteArt),
    deletePackPropsByType: later((slice) => slice.deletePackPropsByType),
    resetArtFiles: later((slice) => slice.resetArtFiles),
    resetWorldFiles: later((slice) => slice.resetWorldFiles),
    deleteArtFile: later((slice) => slice.deleteArtFile),
    applyDefaultPartnerArt: later((slice) => slice.applyDefaultPartnerArt),
    saveAllArts: later((slice) => slice.saveAllArts),
    renameArts: later((slice) => slice.renameArts),
    toggleFavouriteMarketingArt: later((slice) => slice.toggleFavouriteMarketingArt),
    moveArt: later((slice) => slice.moveArt),
  }),
};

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
