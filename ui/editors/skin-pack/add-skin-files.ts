// Adding skin images chosen in the page's file input to the project's skin pack.
import { toast } from "sonner";
import { detectSkinType, getSkinResolution, loadImage } from "@/art";
import { fs, hasHostBridge, path } from "@/host";
import { formatLocalizationSkinName } from "@/packaging/skin-naming";
import { useAppStore } from "@/store/use-app-store";
import { type Project, type Skin } from "@/store";
import { skinFolder } from "@/editors/skin-editor/skin-files";
import { distinctSkinName, isAcceptedImageType, isPngFileName, refusedSkinSize, resolutionOf, skinNameFromFileName } from "./skin-rules";

export interface AddSkinsSteps {
  setLoading: (loading: boolean) => void;
  /** Shows a skin in the preview, when the preview exists; settles when it is shown. */
  showSkin: (skin: Skin) => Promise<void>;
}

const state = () => useAppStore.getState();
/** Names given by additions still running, so that two at once never pick one name. */
const namesBeingAdded = new Set<string>();
const t = (key: string, params?: Record<string, string>) => state().t(key, params);

/** Publishes a change of the open project's skin pack, made on the pack as it is now. */
function changeSkinPack(change: (pack: NonNullable<Project["skinPack"]>) => Partial<NonNullable<Project["skinPack"]>>) {
  const project = state().project;
  if (!project?.skinPack) return;
  state().setProject({ ...project, skinPack: { ...project.skinPack, ...change(project.skinPack) } });
}

/** One chosen file as a skin of the pack, or null when it is refused (and said so) or cannot be read. */
async function skinOfFile(file: File, folder: string, takenNames: string[]): Promise<Skin | null> {
  if (!isPngFileName(file.name)) {
    toast.error(t("pack.errors.skinNotPng", { fileName: file.name }), { id: "skin-not-png", closeButton: true });
    return null;
  }
  try {
    const image = await loadImage(file);
    const resolution = state().project?.skinPack?.skinResolution ?? null;
    const refused = refusedSkinSize(image.naturalWidth, image.naturalHeight, resolution);
    if (refused !== null) {
      toast.error(t("pack.errors.imageTooSmall", { correctSize: refused }), { id: "skin-image-too-small", closeButton: true });
      URL.revokeObjectURL(image.src);
      return null;
    }
    if (resolution === null) changeSkinPack(() => ({ skinResolution: resolutionOf(image.naturalWidth, image.naturalHeight) }));
    const name = distinctSkinName(skinNameFromFileName(file.name), takenNames);
    const is64 = (await getSkinResolution(file)) === "64x64";
    const model = (await detectSkinType(image, is64)) === "Alex" ? "slim" : "default";
    const fileName = name + ".png";
    return { file_name: fileName, name, file_path: await path.join(folder, fileName), url_blob_path: image.src, file, model, price: "paid" };
  } catch (error) {
    state().addError("[uploadImages] [addSkinFiles] → Error loading image | ", error);
    return null;
  }
}

/** Writes the new skins' images one after another; false (and said so) when one cannot be written. */
async function writeSkinImages(skins: Skin[]): Promise<boolean> {
  for (const skin of skins) {
    try {
      await fs.writeFile(skin.file_path, new Uint8Array(await (skin.file as File).arrayBuffer()));
    } catch (error) {
      state().addError("[uploadImages] [addSkinFiles] → Error writing the skin image | ", skin.file_path, error);
      toast.error(t("pack.errors.skinWriteFailed", { fileName: skin.file_name }), { id: "skin-write-failed", closeButton: true });
      return false;
    }
  }
  return true;
}

/**
 * Adds the chosen files as skins: PNG images of 64 × 64 or 128 × 128 pixels, all of the pack's
 * resolution, each under a name no other skin has. Answers the skins added.
 */
export async function addSkinFiles(files: File[], steps: AddSkinsSteps): Promise<Skin[]> {
  if (files.some((file) => !isAcceptedImageType(file.type))) {
    toast.error(t("project.views.art.errors.imageInvalidFormat"));
    return [];
  }
  steps.setLoading(true);
  const project = state().project;
  if (!hasHostBridge() || !project?.skinPack) {
    toast.error(t("pack.errors.featureNotAvailable"), { id: "skin-feature-not-available", closeButton: true });
    steps.setLoading(false);
    return [];
  }
  const added: Skin[] = [];
  try {
    const folder = await skinFolder(project.uuid);
    if (!(await fs.exists(folder))) await fs.mkdir(folder, { recursive: true });

    for (const file of files) {
      const taken = [...(state().project?.skinPack?.skinList ?? []).map((skin) => skin.name), ...namesBeingAdded];
      const skin = await skinOfFile(file, folder, taken);
      if (skin) {
        added.push(skin);
        namesBeingAdded.add(skin.name);
      }
    }
    changeSkinPack((pack) => ({
      skinList: [...(pack.skinList ?? []), ...added],
      texts: pack.texts.map((text) => ({
        ...text,
        translations: [...text.translations, ...added.map((skin) => ({ key: formatLocalizationSkinName(skin.name), value: skin.name.trim() }))],
      })),
    }));

    if (!(await writeSkinImages(added))) return added;
    for (const skin of added) {
      state().updateSkin(skin);
      await steps.showSkin(skin);
    }
    return added;
  } catch (error) {
    state().addError("[uploadImages] [addSkinFiles] → Error processing files | ", error);
    toast.error(t("pack.errors.skinUploadFailed"), { id: "skin-upload-failed", closeButton: true });
    return [];
  } finally {
    for (const skin of added) namesBeingAdded.delete(skin.name);
    steps.setLoading(false);
  }
}
