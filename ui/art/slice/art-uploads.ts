// Uploads into the art slots: size rules, conversion, and the copies drawn from an upload.
import type JSZip from "jszip";
import { toast } from "sonner";
import { downscaleImage, jpegOfImage, loadImage, pngOfImage, redrawArt, replaceExtension } from "@/art/images";
import type { AppGet, AppSet } from "@/store/slice-types";
import {
  MAX_FAVOURITES,
  MAX_STORE_ARTS,
  SIZE_RULES,
  convertsToJpeg,
  favouriteCount,
  iconSizeOf,
  isDefaultPartnerArt,
  isListImageName,
  listOf,
  type ListArtKind,
} from "./art-rules";
import { artsIn, changeArts, releaseAll, releaseDisplayUrl, type ArtNeeds } from "./art-state";
import type { Art, ArtKind, ProjectArts, SingleArtSlot } from "@/store/model/types";

export type UploadMode = "form" | "fileList";

/** A file input's change event (mode "form") or the files themselves (any other mode). */
export type UploadSource = ArrayLike<File> | { target: { files: ArrayLike<File> | null } | null; preventDefault?: () => void };

export interface ArtUploadResult {
  success: boolean;
  /** A dictionary key. */
  message?: string;
  /** Fills {{correctSize}} of "project.views.art.errors.imageDifferentSize". */
  correctSize?: string;
  fileName?: string;
}

export type IconSlot = "packIcon" | "worldIcon" | "behaviorPackIcon" | "resourcePackIcon" | "textureIcon";

export interface ArtUploads {
  onKeyArtFileChange: (source: UploadSource, kind: SingleArtSlot, mode: UploadMode) => Promise<ArtUploadResult>;
  onUploadMultipleArtFiles: (source: UploadSource, kind: ListArtKind, mode: UploadMode) => Promise<ArtUploadResult[]>;
  duplicateDefaultIcon: (kind: IconSlot) => Promise<{ success: boolean }>;
  loadArtsFromFile: (archive: JSZip) => Promise<void>;
}

function filesOf(source: UploadSource, mode: UploadMode): File[] {
  if (mode === "form") return Array.from((source as { target?: { files?: ArrayLike<File> | null } | null }).target?.files ?? []);
  return Array.from(source as ArrayLike<File>);
}

const upload = (file: Blob, url: string, extra: Partial<Art> = {}): Art => ({
  url_blob_path: url,
  file,
  path: "",
  virtual_path: "",
  ...extra,
});

/** The display address of a held file: the loaded image's own when nothing was converted. */
function displayOf(held: Blob, original: Blob, image: HTMLImageElement): string {
  if (held === original) return image.src;
  // The converted file replaces the original; only it stays in memory.
  URL.revokeObjectURL(image.src);
  return URL.createObjectURL(held);
}

const sizeRefusal = (kind: ArtKind, file: File): ArtUploadResult => ({
  success: false,
  message: "project.views.art.errors.imageDifferentSize",
  correctSize: SIZE_RULES[kind].correctSize,
  fileName: file.name,
});

const fits = (kind: ArtKind, image: HTMLImageElement) => SIZE_RULES[kind].fits(image.naturalWidth, image.naturalHeight);

export function createArtUploads(set: AppSet<ArtNeeds>, get: AppGet<ArtNeeds>): ArtUploads {
  // The image decoded for the size test is the one converted and redrawn: nothing is decoded twice.
  const jpegOrAsIs = async (file: File, kind: ArtKind, image: HTMLImageElement) =>
    convertsToJpeg(file.name, kind) ? jpegOfImage(image, replaceExtension(file.name, ".jpg")) : file;
  const pngOf = (file: File, image: HTMLImageElement) => pngOfImage(image, replaceExtension(file.name, ".png"));

  /** The change of the arts that an accepted image of a single slot makes. */
  const singleUpload = async (kind: SingleArtSlot, file: File, image: HTMLImageElement): Promise<Partial<ProjectArts>> => {
    const size = iconSizeOf(image.naturalWidth);
    switch (kind) {
      case "behaviorPackIcon":
      case "resourcePackIcon":
      case "textureIcon": {
        // Straight from the upload, so that a transparent PNG icon keeps its transparency.
        const png = await pngOf(file, image);
        return { [kind]: upload(png, displayOf(png, file, image), { size }) };
      }
      case "packIcon": {
        const png = get().autoImportPackIcon ? await pngOf(file, image) : null;
        const jpeg = await jpegOfImage(image, replaceExtension(file.name, ".jpg"));
        const change: Partial<ProjectArts> = { packIcon: upload(jpeg, displayOf(jpeg, file, image), { size }) };
        if (png) {
          for (const icon of ["resourcePackIcon", "behaviorPackIcon"] as const) {
            change[icon] = upload(png, URL.createObjectURL(png), { size });
          }
        }
        return change;
      }
      case "worldIcon": {
        const held = await jpegOrAsIs(file, kind, image);
        return { worldIcon: upload(held, displayOf(held, file, image), { local_path: "" }) };
      }
      case "panorama": {
        const held = await jpegOrAsIs(file, kind, image);
        return { panorama: upload(held, displayOf(held, file, image)), customPanorama: true };
      }
      case "keyArt": {
        const held = await jpegOrAsIs(file, kind, image);
        const worldIcon = get().project?.worldPack ? redrawArt(image, upload(held, ""), 800, 450, "image/jpeg") : undefined;
        const keyArt = upload(held, displayOf(held, file, image));
        return { keyArt, customKeyArt: true, ...(worldIcon ? { worldIcon } : {}) };
      }
      case "partnerArt":
      case "thumbnail": {
        const held = await jpegOrAsIs(file, kind, image);
        return { [kind]: upload(held, displayOf(held, file, image)) };
      }
      default:
        throw new Error(`Not a single art slot: ${String(kind)}`);
    }
  };

  const onKeyArtFileChange: ArtUploads["onKeyArtFileChange"] = async (source, kind, mode) => {
    const file = filesOf(source, mode)[0];
    if (!file) return { success: false, message: "project.views.art.errors.noFileFound" };
    const project = get().project;
    if (!project) {
      get().addError("[processing] [onKeyArtFileChange] → No project found to change key art file.");
      return { success: false, message: "pack.errors.noPack" };
    }
    let image: HTMLImageElement | null = null;
    try {
      image = await loadImage(file);
      if (!fits(kind, image)) {
        URL.revokeObjectURL(image.src);
        return sizeRefusal(kind, file);
      }
      const change = await singleUpload(kind, file, image);
      let replaced: Art[] = [];
      const applied = changeArts(set, project.uuid, (arts) => {
        replaced = (Object.keys(change) as (keyof ProjectArts)[]).flatMap((slot) => {
          const old = arts[slot];
          return old && typeof old === "object" && !Array.isArray(old) && !isDefaultPartnerArt(old) ? [old] : [];
        });
        return change;
      });
      releaseAll(applied ? replaced : artsIn(change));
      return { success: true };
    } catch (error) {
      if (image) releaseDisplayUrl(image.src);
      get().addError("[processing] [onKeyArtFileChange] → Error processing files | ", error);
      return { success: false, message: "bw.unknownError" };
    }
  };

  const onUploadMultipleArtFiles: ArtUploads["onUploadMultipleArtFiles"] = async (source, kind, mode) => {
    if (mode === "form") (source as { preventDefault?: () => void }).preventDefault?.();
    const files = filesOf(source, mode);
    if (files.length === 0) return [{ success: false, message: "project.views.art.errors.noFileFound" }];
    const project = get().project;
    if (!project) return [{ success: false, message: "pack.errors.noPack" }];
    const held = () => get().project?.arts ?? project.arts;
    const refusals: ArtUploadResult[] = [];
    const marketingArts: Art[] = [];
    const storeArts: Art[] = [];
    try {
      for (const file of files) {
        if (!isListImageName(file.name)) {
          refusals.push({ success: false, message: "project.views.art.errors.imageInvalidFormat", fileName: file.name });
          continue;
        }
        const image = await loadImage(file);
        if (!fits(kind, image)) {
          URL.revokeObjectURL(image.src);
          refusals.push(sizeRefusal(kind, file));
          continue;
        }
        if (kind === "storeArts" && listOf(held(), "storeArts").length + storeArts.length >= MAX_STORE_ARTS) {
          URL.revokeObjectURL(image.src);
          refusals.push({ success: false, message: "project.views.art.errors.tooManyStoreArts", fileName: file.name });
          break;
        }
        const converted = await jpegOrAsIs(file, kind, image);
        const storeArt = kind === "marketingArts" ? redrawArt(image, upload(converted, ""), 800, 450) : null;
        const art = upload(converted, displayOf(converted, file, image));
        if (!storeArt) {
          storeArts.push(art);
          continue;
        }
        const favourites = favouriteCount(listOf(held(), "marketingArts")) + favouriteCount(marketingArts);
        marketingArts.push({ ...art, favorite: favourites < MAX_FAVOURITES });
        storeArts.push(storeArt);
      }
    } catch (error) {
      releaseAll([...marketingArts, ...storeArts]);
      get().addError("[processing] [onUploadMultipleArtFiles] → Error processing files | ", error);
      return [{ success: false, message: "bw.unknownError" }];
    }
    const applied = changeArts(set, project.uuid, (arts) => ({
      marketingArts: [...listOf(arts, "marketingArts"), ...marketingArts],
      storeArts: [...listOf(arts, "storeArts"), ...storeArts],
    }));
    if (!applied) releaseAll([...marketingArts, ...storeArts]);
    return refusals;
  };

  const duplicateDefaultIcon: ArtUploads["duplicateDefaultIcon"] = async (kind) => {
    const project = get().project;
    if (!project) {
      get().addError("[duplicate] [duplicateDefaultIcon] → No project found to duplicate default icon.");
      return { success: false };
    }
    const { packIcon, worldIcon } = project.arts;
    if (!packIcon && !worldIcon) {
      toast.error(get().t("project.views.art.errors.noPackIconToDuplicate"));
      get().addError("[duplicate] [duplicateDefaultIcon] → No Pack Icon found to duplicate:", { packIcon, worldIcon });
      return { success: false };
    }
    // The world icon is drawn at 256 x 256 only when there is no pack icon to take.
    const file = packIcon ? packIcon.file : (await downscaleImage(worldIcon!, 256, 256, "image/jpeg")).file;
    try {
      const result = await onKeyArtFileChange({ target: { files: [file as File] } }, kind, "form");
      if (!result.success) throw new Error(result.message);
      return { success: true };
    } catch (error) {
      get().addError("[duplicate] [duplicateDefaultIcon] → Error duplicating default icon | ", error);
      return { success: false };
    }
  };

  const loadArtsFromFile: ArtUploads["loadArtsFromFile"] = async (archive) => {
    const entries = Object.values(archive.files).filter((entry) => !entry.dir);
    const fileOf = async (entry: JSZip.JSZipObject) => {
      const data = await entry.async("blob");
      return new File([data], entry.name, { type: data.type });
    };
    const all = (test: (name: string) => boolean) => Promise.all(entries.filter((entry) => test(entry.name)).map(fileOf));
    const first = async (test: (name: string) => boolean) => {
      const entry = entries.find((candidate) => test(candidate.name));
      return entry ? [await fileOf(entry)] : [];
    };
    const marketing = (name: string) => name.startsWith("Marketing Art/");
    const store = (name: string) => name.startsWith("Store Art/");

    const screenshots = await all((n) => marketing(n) && n.endsWith(".jpg") && (n.includes("MarketingArt_") || n.includes("MarketingScreenshot_")));
    if (screenshots.length > 0) await onUploadMultipleArtFiles(screenshots, "marketingArts", "fileList");
    const storeScreenshots = await all((n) => store(n) && n.endsWith(".jpg") && n.includes("_screenshot_"));
    if (storeScreenshots.length > 0) await onUploadMultipleArtFiles(storeScreenshots, "storeArts", "fileList");
    const singles: [SingleArtSlot, (name: string) => boolean][] = [
      ["keyArt", (n) => marketing(n) && n.endsWith("MarketingKeyArt.jpg")],
      ["partnerArt", (n) => marketing(n) && n.endsWith("PartnerArt.jpg")],
      ["panorama", (n) => store(n) && n.includes("panorama")],
      ["packIcon", (n) => store(n) && n.endsWith("packicon_0.jpg")],
      ["worldIcon", (n) => n === "world_icon.jpeg"],
    ];
    for (const [slot, test] of singles) {
      const files = await first(test);
      if (files.length > 0) await onKeyArtFileChange(files, slot, "fileList");
    }
  };

  return { onKeyArtFileChange, onUploadMultipleArtFiles, duplicateDefaultIcon, loadArtsFromFile };
}
