// The skin the skin-pack page shows and edits, and the agreement of the skin list with its
// translations, its images in the work tree and "skins.json".
import { toast } from "sonner";
import { ALEX_SKIN, STEVE_SKIN } from "@/art/skins/default-skins";
import { fs, hasHostBridge } from "@/host";
import { formatLocalizationSkinName } from "@/packaging/skin-naming";
import type { I18nSlice } from "@/i18n";
import type { PackText, Project, Skin, Translation } from "@/store/model/types";
import type { ProjectSlice, SessionSlice, SliceCreator } from "@/store/slice-types";
import { skinEditorStart, type SkinEditorState } from "./skin-editor-state";
import { skinFileLocation } from "./skin-files";
import { writeSkinsJson } from "./skins-json";

export interface SkinEditorSlice extends SkinEditorState {
  updateSkin: (skin: Skin) => void;
  setEditingSkin: (skin: Skin | null) => void;
  refreshSkinsJson: () => Promise<void>;
  updateSkinFile: (skin: Skin, remove: boolean) => Promise<void>;
}

// The slice's members are members of the application store.
declare module "@/store/app-state" {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- the declaration merges the slice in
  interface AppState extends SkinEditorSlice {}
}

const PLACEHOLDERS: readonly Skin[] = [STEVE_SKIN, ALEX_SKIN];

/** True for the built-in skins, also for a copy of one: they alone carry the built-in images. */
export function isPlaceholderSkin(skin: Skin | null | undefined): boolean {
  if (!skin) return false;
  return PLACEHOLDERS.some((placeholder) => skin === placeholder || (skin.url_blob_path !== "" && skin.url_blob_path === placeholder.url_blob_path));
}

/** Whether a list entry is the given skin: the same image address, or, without one, the same file. */
function isSameSkin(entry: Skin, skin: Skin): boolean {
  if (entry === skin) return true;
  if (skin.url_blob_path !== "") return entry.url_blob_path === skin.url_blob_path;
  return skin.file_path !== "" && entry.file_path === skin.file_path;
}

function indexOfSkin(list: Skin[], skin: Skin): number {
  const own = list.indexOf(skin);
  return own >= 0 ? own : list.findIndex((entry) => isSameSkin(entry, skin));
}

function withTranslation(texts: PackText[], index: number, translation: Translation): PackText[] {
  return texts.map((text) => (text.translations.length > index ? { ...text, translations: text.translations.map((entry, i) => (i === index ? translation : entry)) } : text));
}

function withoutTranslation(texts: PackText[], index: number): PackText[] {
  return texts.map((text) => (text.translations.length > index ? { ...text, translations: text.translations.filter((_, i) => i !== index) } : text));
}

/** The members of the store the skin editor reads and calls. */
export type SkinEditorNeeds = SkinEditorSlice & SessionSlice & ProjectSlice & I18nSlice;

export const createSkinEditorSlice: SliceCreator<SkinEditorSlice, SkinEditorNeeds> = (set, get) => {
  const startSave = (where: string) => {
    get()
      .saveAllData()
      .catch((error: unknown) => get().addError(`[modifySkin] [${where}] → Couldn't save the project | `, error));
  };

  /** Writes "skins.json"; a failure is told and logged, and the caller goes on. */
  const saveSkinsJson = async (skins: Skin[], project: Project) => {
    try {
      await writeSkinsJson(skins, project);
    } catch (error) {
      get().addError("[modifySkin] [writeSkinsJson] → Couldn't write skins.json | ", error);
      toast.error(get().t("pack.errors.saveSkinsJsonFailed"), { id: "dynamic-world-texture-pack-error", closeButton: true });
    }
  };

  /** Removes a skin's image; a path outside the skin folder or a failed removal is passed over. */
  const removeSkinImage = async (project: Project, skin: Skin) => {
    try {
      const location = await skinFileLocation(project, skin.file_path);
      if (location === null) {
        get().addWarn("[modifySkin] [updateSkinFile] → Not removing a skin image outside the skin folder | ", skin.file_path);
        return;
      }
      await fs.remove(location, { recursive: true });
    } catch {
      // The image may be gone already; the skin leaves the list all the same.
    }
  };

  return {
    ...skinEditorStart(),

    updateSkin: (skin) => {
      const project = get().project;
      const pack = project?.skinPack;
      if (!project || !pack) return;
      set({ skin });
      let skinPack = pack;
      try {
        const list = pack.skinList ?? [];
        const index = indexOfSkin(list, skin);
        if (index >= 0) {
          const translation = { key: formatLocalizationSkinName(skin.name), value: skin.name.trim() };
          skinPack = {
            ...pack,
            skinList: list.map((entry) => (isSameSkin(entry, skin) ? skin : entry)),
            texts: withTranslation(pack.texts ?? [], index, translation),
          };
        }
      } catch (error) {
        get().addError("[modifySkin] [updateSkin] → Found New Error while changing the Skin | ", skin, "| error message: ", error);
      }
      set({ project: { ...project, skinPack } });
    },

    setEditingSkin: (skin) => set({ editingSkin: skin }),

    refreshSkinsJson: async () => {
      const project = get().project;
      const list = project?.skinPack?.skinList;
      if (!hasHostBridge() || !project || !list) return;
      await saveSkinsJson(list, project);
    },

    updateSkinFile: async (target, remove) => {
      const opened = get().project;
      if (!hasHostBridge() || !opened || !remove) return;
      if (!opened.skinPack?.skinList?.length) {
        get().updateSkin(STEVE_SKIN);
        const project = get().project;
        if (project?.skinPack) set({ project: { ...project, skinPack: { ...project.skinPack, skinResolution: null } } });
        return;
      }
      await removeSkinImage(opened, target);
      if (target.url_blob_path.startsWith("blob:")) URL.revokeObjectURL(target.url_blob_path);

      // The list as it is now: an addition may have run while the image was removed.
      const project = get().project;
      const pack = project?.skinPack;
      if (!project || !pack) return;
      const list = pack.skinList ?? [];
      const index = indexOfSkin(list, target);
      const remaining = index >= 0 ? list.filter((_, i) => i !== index) : list;
      const texts = index >= 0 ? withoutTranslation(pack.texts ?? [], index) : pack.texts;
      const skinPack = { ...pack, skinList: remaining, texts, skinResolution: remaining.length > 0 ? pack.skinResolution : null };
      set({ project: { ...project, skinPack } });

      const current = get().skin;
      const wasCurrent = current === target || isSameSkin(current, target);
      get().updateSkin(wasCurrent ? (remaining[0] ?? STEVE_SKIN) : current);
      await saveSkinsJson(remaining, project);
      startSave("updateSkinFile");
    },
  };
};
