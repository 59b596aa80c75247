import { convertFileSrc, fs, hasHostBridge, os, path } from "@/host";
import type { I18nSlice } from "@/i18n";
import { fetchChangelogs } from "./changelog";
import { trackAnalytic, type AnalyticsValue } from "@/diagnostics";
import { fetchGameVersions, normalizeGameVersions } from "./game-versions";
import { settingsFile } from "./paths";
import { purgeOldProjects } from "./purge";
import { toCompactJson } from "./serialize";
import { createSaveQueue } from "./save-queue";
import { readSettingsFile, type StoredSettings } from "./settings-file";
import {
  ProjectAuthorsSelectedType,
  type AppGet,
  type AppSet,
  type DefaultPartnerArt,
  type PartnerArtImages,
  type ProjectSlice,
  type SessionSlice,
  type SettingsSlice,
  type SettingsValues,
  type SliceCreator,
} from "./slice-types";
import { createTextActions } from "./texts";

export const SETTINGS_DEFAULTS: Readonly<Omit<SettingsValues, "language" | "minecraftVersions">> = Object.freeze({
  debug: false,
  defaultPartnerArt: null,
  defaultPartnerArtEnabled: false,
  autoImportPackIcon: true,
  autoImportFile: false,
  deleteProjectEveryTime: 5,
  animatedLayout: true,
  projectMetadataAuthors: [],
  projectMetadataUrl: undefined,
  projectMetadataAuthorsSelectedType: ProjectAuthorsSelectedType.OVERRIDE,
});

const SUPPORTED_LANGUAGES = ["en", "es", "fr"];
const PARTNER_ART_WIDTH = 1920;
const PARTNER_ART_HEIGHT = 1080;

/** The twelve keys of "settings.json", in their order. */
export function settingsText(values: SettingsValues): string {
  return toCompactJson({
    debug: values.debug,
    minecraftVersions: values.minecraftVersions,
    defaultPartnerArt: values.defaultPartnerArt,
    defaultPartnerArtEnabled: values.defaultPartnerArtEnabled,
    autoImportFile: values.autoImportFile,
    autoImportPackIcon: values.autoImportPackIcon,
    deleteProjectEveryTime: values.deleteProjectEveryTime,
    language: values.language,
    animatedLayout: values.animatedLayout,
    projectMetadataAuthors: values.projectMetadataAuthors,
    projectMetadataAuthorsSelectedType: values.projectMetadataAuthorsSelectedType,
    // Left out while unset; JSON drops an undefined member.
    projectMetadataUrl: values.projectMetadataUrl ?? undefined,
  });
}

function languageOfLocale(locale: string | null | undefined): string {
  const language = locale?.split("-")[0] ?? "";
  return SUPPORTED_LANGUAGES.includes(language) ? language : "en";
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** The members of the store the settings slice reads and calls. */
export type SettingsNeeds = SettingsSlice & SessionSlice & ProjectSlice & I18nSlice;

/**
 * The settings slice. The default partner art needs the image code, which the composition root loads
 * (`loadPartnerArtImages`) with the first partner art chosen, not with the settings.
 */
export function createSettingsSlice(loadPartnerArtImages: () => Promise<PartnerArtImages>): SliceCreator<SettingsSlice, SettingsNeeds> {
  return (set, get) => settingsSlice(set, get, loadPartnerArtImages);
}

function settingsSlice(set: AppSet<SettingsNeeds>, get: AppGet<SettingsNeeds>, loadPartnerArtImages: () => Promise<PartnerArtImages>): SettingsSlice {
  const restorePartnerArt = async (stored: DefaultPartnerArt | null): Promise<DefaultPartnerArt | null> => {
    if (!stored?.path) return stored;
    const file = await get().importImageFile(stored.path);
    let url = stored.url_blob_path ?? "";
    if (file) url = URL.createObjectURL(file);
    else get().addWarn("[importing] [loadSettings] Error importing default partner art", stored.path);
    return { ...stored, file, url_blob_path: url, virtual_path: convertFileSrc(stored.path) };
  };

  // The dictionary before `loaded`: the start-up gate opens on it, and a page without one shows its keys.
  const startFresh = async () => {
    await get().getLatestMinecraftVersions();
    await get().getLatestChangelogs();
    await get().changeLanguage("en", false);
    set({ loaded: true });
    await get().saveSettings();
  };

  const applyStored = async (stored: StoredSettings) => {
    const defaultPartnerArt = await restorePartnerArt(stored.defaultPartnerArt);
    let language = stored.language;
    if (language === undefined) {
      language = languageOfLocale(await os.locale().catch(() => null));
      void trackAnalytic("language", language);
    }
    if (!get().isLanguageLoaded) await get().changeLanguage(language, false);
    set({
      ...stored,
      language,
      defaultPartnerArt,
      minecraftVersions: normalizeGameVersions(stored.minecraftVersions),
      loaded: true,
    });
    await get().getLatestMinecraftVersions(true);
    await get().getLatestChangelogs();
    await get().saveSettings(500);
  };

  const settingsSaves = createSaveQueue(async () => fs.writeTextFile(await settingsFile(), settingsText(get())));

  const saveThen = async (event: string, value: AnalyticsValue) => {
    await get().saveSettings();
    void trackAnalytic(event, value);
  };

  return {
    language: "en",
    minecraftVersions: [],
    changelogs: [],
    loaded: false,
    settingsKeptAside: null,
    ...SETTINGS_DEFAULTS,
    projectMetadataAuthors: [],
    ...createTextActions(set, get),

    loadSettings: async () => {
      if (get().loaded || get().isLanguageLoaded) return;
      void get().addDebug("[DEBUG] [load] [loadSettings] → Loading Settings...");
      if (!hasHostBridge()) return;
      const file = await settingsFile();
      const read = await readSettingsFile(file);
      switch (read.kind) {
        case "missing":
          console.warn(`Couldn't find the settings file at ${file}, creating a new one...`);
          await startFresh();
          console.log(`Settings cache created at ${file}`);
          return;
        case "empty":
          get().addWarn(`[load] [loadSettings] Couldn't find the settings file at ${file}, creating a new one...`);
          await get().getLatestMinecraftVersions();
          await get().getLatestChangelogs();
          await get().changeLanguage("en");
          return;
        case "broken":
          // The unreadable file stays beside under another name; the pages come up with the defaults.
          get().addError(`[load] [loadSettings] → Settings file is broken, kept as ${read.keptAs ?? "(not kept)"}`, read.error);
          if (read.keptAs) {
            set({ settingsKeptAside: read.keptAs });
            await startFresh();
          } else {
            await get().changeLanguage("en", false);
            set({ loaded: true });
          }
          return;
        case "settings":
          await applyStored(read.settings);
      }
    },

    dismissSettingsKeptAside: () => set({ settingsKeptAside: null }),

    saveSettings: async (delay = 500) => {
      await wait(delay);
      if (!hasHostBridge()) {
        get().addWarn("[save] [saveSettings] → Settings can't be saved outside the host window");
        return false;
      }
      try {
        await settingsSaves.request();
        return true;
      } catch (error) {
        get().addError("[save] [saveSettings] → Couldn't write the settings file | ", error);
        return false;
      }
    },

    changeDebug: async (value) => {
      set({ debug: value });
      await saveThen("debugMode", value);
    },
    changeDeleteProjectEveryTime: (days) => {
      set({ deleteProjectEveryTime: days });
      void get().saveSettings();
      void trackAnalytic("deleteProjectEveryTime", days);
    },
    changeAutoImportPackIcon: async (value) => {
      set({ autoImportPackIcon: value });
      await saveThen("autoImportPackIcon", value);
    },
    changeAutoImportFile: async (value) => {
      set({ autoImportFile: value });
      await saveThen("autoImportFile", value);
    },
    changeAnimatedLayout: async (value) => {
      set({ animatedLayout: value });
      await saveThen("animatedLayout", value);
    },
    changeDefaultPartnerArt: async (value) => {
      set({ defaultPartnerArtEnabled: value });
      await saveThen("defaultPartnerArt", value);
    },
    changeProjectAuthors: (authors) => {
      set({ projectMetadataAuthors: authors });
      void get().saveSettings();
    },
    setProjectAuthorsSelectedType: (mode) => {
      set({ projectMetadataAuthorsSelectedType: mode });
      void get().saveSettings();
    },
    changeProjectMetadataUrl: (url) => {
      set({ projectMetadataUrl: url });
      void get().saveSettings();
    },

    uploadDefaultPartnerArt: async (file) => {
      if (!hasHostBridge()) return { success: false, message: "pack.errors.featureNotAvailable" };
      try {
        const { convertToJpg, loadImage } = await loadPartnerArtImages();
        const image = await loadImage(file);
        if (image.naturalWidth !== PARTNER_ART_WIDTH || image.naturalHeight !== PARTNER_ART_HEIGHT) {
          URL.revokeObjectURL(image.src);
          return {
            success: false,
            message: "project.views.art.errors.imageDifferentSize",
            correctSize: "1920 x 1080px",
            fileName: file.name,
          };
        }
        const jpeg = await convertToJpg(file, "defaultPartnerArt.jpg");
        const assets = await path.join(await path.appDataDir(), "Assets");
        if (!(await fs.exists(assets))) await fs.mkdir(assets, { recursive: true });
        const target = await path.join(assets, "defaultPartnerArt.jpg");
        await fs.writeFile(target, new Uint8Array(await jpeg.arrayBuffer()));
        set({
          defaultPartnerArtEnabled: true,
          defaultPartnerArt: { file: jpeg, path: target, url_blob_path: image.src, virtual_path: convertFileSrc(target) },
        });
        await get().saveSettings();
        return { success: true };
      } catch (error) {
        get().addError("[upload] [uploadDefaultPartnerArt] → Couldn't store the default partner art | ", error);
        return { success: false, message: "bw.unknownError" };
      }
    },

    deleteDefaultPartnerArt: async () => {
      const art = get().defaultPartnerArt;
      if (!art) return;
      if (art.path && hasHostBridge()) {
        await fs.remove(art.path).catch((error: unknown) => get().addWarn("[delete] [deleteDefaultPartnerArt] → Couldn't remove the file | ", error));
      }
      set({ defaultPartnerArt: null, defaultPartnerArtEnabled: false });
      await get().saveSettings();
    },

    getLatestMinecraftVersions: async (force = false) => {
      if (get().minecraftVersions.length > 0 && !force) return;
      try {
        const versions = await fetchGameVersions();
        if (!versions) return;
        set({ minecraftVersions: versions });
        await get().saveSettings(0);
      } catch (error) {
        get().addError("[get] [getLatestMinecraftVersions] → Couldn't get the latest versions | ", error);
      }
    },

    getLatestChangelogs: async () => {
      if (get().changelogs.length > 0) return;
      try {
        const changelogs = await fetchChangelogs();
        if (!changelogs) return;
        set({ changelogs });
        await get().saveSettings(0);
      } catch (error) {
        get().addError("[get] [getLatestChangelogs] → Couldn't get the latest changelogs | ", error);
      }
    },

    purgeOldProjects: (days) =>
      purgeOldProjects(
        days ?? get().deleteProjectEveryTime,
        () => get().project?.uuid,
        (folder, error) => get().addWarn("[purge] [purgeOldProjects] → Couldn't remove " + folder + " | ", error),
      ),
  };
}
