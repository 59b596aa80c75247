// After an import: the art files and skins are loaded back from the work tree into the project.
import { convertToJpg, convertToPng, loadImage } from "@/art/images";
import { STEVE_SKIN } from "@/art/skins/default-skins";
import { getSkinResolution } from "@/art/skins/skin-resolution";
import { detectSkinType } from "@/art/skins/skin-type";
import { convertFileSrc, fs, path as hostPath } from "@/host";
import { getSkinDefaultName, lastSegment, leavesItsFolder } from "@/import";
import type { AppGet, AppSet } from "@/store/slice-types";
import type { ImportFlags } from "./import-state";
import type { ImportNeeds } from "./import-types";
import type { Art, Project, ProjectArts, SingleArtSlot, Skin, SkinPack, SkinsJsonEntry } from "@/store/model/types";

type Flags = ImportFlags;

interface SlotRule {
  /** Whether the import brings this slot, by the import's flags. */
  applies: (flags: Flags) => boolean;
  /** The tag and text of the slot's error lines. */
  tag: string;
  what: string;
  /** What the loaded file becomes. */
  form: "asRead" | "flattenPsd" | "jpeg" | "png";
}

const SLOT_RULES: Record<SingleArtSlot, SlotRule> = {
  keyArt: { applies: (f) => f.arts, tag: "fixKey", what: "key art", form: "flattenPsd" },
  partnerArt: { applies: (f) => f.arts, tag: "fixPartner", what: "partner art", form: "flattenPsd" },
  panorama: { applies: (f) => f.arts, tag: "fixPanorama", what: "panorama", form: "asRead" },
  packIcon: { applies: (f) => f.arts, tag: "fixPack", what: "pack icon", form: "jpeg" },
  // Loaded like the panorama, so an imported thumbnail keeps its file for the packaging.
  thumbnail: { applies: (f) => f.arts, tag: "fixThumbnail", what: "thumbnail", form: "asRead" },
  worldIcon: { applies: (f) => f.worldPack || f.dynamicWorldPack, tag: "fixWorld", what: "world icon", form: "asRead" },
  resourcePackIcon: { applies: (f) => f.worldResourcePack, tag: "fixResource", what: "resource pack icon", form: "png" },
  behaviorPackIcon: { applies: (f) => f.worldBehaviorPack, tag: "fixBehavior", what: "behavior pack icon", form: "png" },
  textureIcon: { applies: (f) => f.texturePack, tag: "fixTexture", what: "texture icon", form: "png" },
};

const LIST_RULES = {
  marketingArts: { tag: "fixMarketing", what: "marketing art" },
  storeArts: { tag: "fixStore", what: "store art" },
} as const;

/** Files to load and a report for each one settled. */
interface Progress {
  planned: number;
  done: () => void;
}

const withJpgName = (path: string) => path.replace(/\.psd$/i, ".jpg");

/** The Photoshop reader is loaded when a document comes, so that the first page never carries it. */
async function flattenPsd(file: File): Promise<File> {
  const { convertPsdToJpeg } = await import("@/art/images/psd");
  return convertPsdToJpeg(file);
}

export function createArtLoader(get: AppGet<ImportNeeds>, set: AppSet<ImportNeeds>) {
  const fail = (tag: string, message: string, value: unknown) => get().addError(`[${tag}] [fixArts] → ${message} | `, value);

  /** One art loaded from the work tree; the art as it was when its file cannot be read. */
  const loadArt = async (art: Art, outPath: string, rule: Pick<SlotRule, "tag" | "what" | "form">): Promise<Art> => {
    const localPath = await hostPath.join(outPath, art.path);
    const loaded: Art = { ...art, local_path: localPath, virtual_path: convertFileSrc(localPath) };
    const file = await get().importImageFile(localPath);
    if (!file) {
      fail(rule.tag, `Error importing ${rule.what}`, localPath);
      return loaded;
    }
    if (rule.form === "flattenPsd" && /\.psd$/i.test(file.name)) {
      try {
        const jpeg = await flattenPsd(file);
        return { ...loaded, local_path: withJpgName(localPath), virtual_path: convertFileSrc(withJpgName(localPath)), file: jpeg, url_blob_path: URL.createObjectURL(jpeg) };
      } catch (error) {
        fail(rule.tag, "Error converting PSD to JPEG", error);
        return loaded;
      }
    }
    const converted = rule.form === "jpeg" ? await convertToJpg(file) : rule.form === "png" ? await convertToPng(file) : file;
    return { ...loaded, file: converted, url_blob_path: URL.createObjectURL(file) };
  };

  /** Loads every slot the import brought; the loads start one after another and settle together. */
  const loadArts = async (arts: ProjectArts, outPath: string, flags: Flags, progress: Progress): Promise<ProjectArts> => {
    const inTree = (art: Art | null) => art && art.path && !art.path.includes(outPath);
    const loaded: ProjectArts = { ...arts };
    const loads: Promise<void>[] = [];
    const settle = <T>(load: Promise<T>, keep: (value: T) => void, onError: (error: unknown) => void) => {
      progress.planned += 1;
      loads.push(load.then(keep, onError).finally(progress.done));
    };
    for (const [slot, rule] of Object.entries(SLOT_RULES) as [SingleArtSlot, SlotRule][]) {
      const art = arts[slot];
      const isDefaultPartnerArt = slot === "partnerArt" && art?.path.includes("defaultPartnerArt.jpg");
      if (!inTree(art) || !rule.applies(flags) || isDefaultPartnerArt) continue;
      settle(
        loadArt(art!, outPath, rule),
        (value) => (loaded[slot] = value),
        (error) => fail(rule.tag, `Error importing ${rule.what}`, error),
      );
    }
    for (const [list, rule] of Object.entries(LIST_RULES) as [keyof typeof LIST_RULES, (typeof LIST_RULES)[keyof typeof LIST_RULES]][]) {
      const items = [...arts[list]];
      loaded[list] = items;
      if (!flags.arts) continue;
      items.forEach((art, index) => {
        if (!art.path) return;
        settle(
          loadArt(art, outPath, { ...rule, form: "asRead" }),
          (value) => (items[index] = value),
          (error) => fail(rule.tag, `Error importing ${rule.what}`, error),
        );
      });
    }
    await Promise.allSettled(loads);
    return loaded;
  };

  /** One skin of "skins.json" read from the work tree; null when it is left out. */
  const loadSkin = async (entry: SkinsJsonEntry, name: string, outPath: string): Promise<Skin | null> => {
    const texture = typeof entry.texture === "string" ? entry.texture : "";
    // A texture name that leads outside the skin pack's folder is never read.
    if (!texture || leavesItsFolder(texture)) {
      get().addError("[skin] [fixArts] → Refused a skin texture outside the skin pack | ", entry.localization_name, texture);
      return null;
    }
    const path = await hostPath.join(outPath, "Content", "skin_pack", texture);
    const file = await get().importImageFile(path);
    if (!file) {
      get().addError("[skin] [fixArts] → Error importing skin", entry.localization_name, name);
      return null;
    }
    let image: HTMLImageElement;
    try {
      image = await loadImage(file);
    } catch (error) {
      get().addError("[skin] [fixArts] → Error importing skin", entry.localization_name, name, error);
      return null;
    }
    const resolution = await getSkinResolution(file, path);
    const type = await detectSkinType(image, resolution === "64x64");
    const model = entry.geometry ? (entry.geometry === "geometry.humanoid.customSlim" ? "slim" : "default") : type === "Alex" ? "slim" : "default";
    return { name, file_name: lastSegment(texture), file_path: path, url_blob_path: image.src, file, price: entry.type as Skin["price"], model };
  };

  /** The skins of "skins.json", one after another in its order, added to those the pack holds. */
  const loadSkins = async (skinPack: SkinPack, outPath: string, progress: Progress): Promise<SkinPack> => {
    const list = [...(skinPack.skinList ?? [])];
    for (const entry of skinPack.skinsJSON.skins) {
      const name = getSkinDefaultName(skinPack.texts, entry.localization_name, skinPack.skinsJSON.localization_name);
      // Every import runs this again, also one of another part: a skin loaded before is known by its image.
      const image = await hostPath.join(outPath, "Content", "skin_pack", String(entry.texture));
      const known = list.some((skin) => skin.name === entry.localization_name || skin.file_path === image) || String(entry.texture).includes(outPath);
      const skin = known ? null : await loadSkin(entry, name, outPath);
      if (skin) list.push(skin);
      progress.done();
    }
    const skinResolution = list.length > 0 ? await getSkinResolution(list[0].file as Blob, list[0].file_path) : skinPack.skinResolution;
    return { ...skinPack, skinList: list, skinResolution };
  };

  return async function fixArts(): Promise<void> {
    const project = get().project;
    if (!project) {
      get().addError("[fixingArts] [fixArts] → Project is null");
      return;
    }
    const { outPath } = project.paths;
    if (!(await fs.exists(outPath))) await fs.mkdir(outPath, { recursive: true });
    const skins = project.skinPack?.skinsJSON?.skins ?? [];
    let settled = 0;
    const progress: Progress = {
      planned: skins.length,
      done: () => set({ importProgress: { step: "loadingArt", percent: Math.round((100 * ++settled) / progress.planned) } }),
    };
    const flags = get().importState.importFlags;
    const arts = await loadArts(project.arts, outPath, flags, progress);
    const skinPack = project.skinPack && skins.length > 0 ? await loadSkins(project.skinPack, outPath, progress) : project.skinPack;
    const current: Project = get().project ?? project;
    set({ project: { ...current, arts: { ...current.arts, ...arts }, skinPack }, skin: skinPack?.skinList[0] ?? STEVE_SKIN });
  };
}
