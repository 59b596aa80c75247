// What the import dialog lists for each kind: the importable items, their texts, flags and statuses.
import type { ImportFlags, ImportState, ImportStatuses } from "@/import/slice/import-state";
import type { ImportKind, PackAnalysis } from "@/store/model/types";
import { holdsOwnResourcePack } from "./analyze";

export type ImportItemKey = "skinPack" | "addonPack" | "worldPack" | "dynamicWorldPack" | "behaviorPack" | "resourcePack" | "texturePack" | "arts";

export type ImportItemIcon = "shirt" | "puzzle" | "earth" | "earthLock" | "palette" | "images";

export interface ImportItem {
  key: ImportItemKey;
  icon: ImportItemIcon;
  label: string;
  found: (analysis: PackAnalysis) => boolean;
  flag: keyof ImportFlags;
  /** The item's status; the arts show the higher of the marketing and store statuses. */
  status: (statuses: ImportStatuses) => number;
}

export const IMPORT_ITEMS: Record<ImportItemKey, ImportItem> = {
  skinPack: { key: "skinPack", icon: "shirt", label: "project.skinPack", found: (a) => a.isSkinPack, flag: "skinPack", status: (s) => s.skinPack },
  addonPack: { key: "addonPack", icon: "puzzle", label: "project.addOn", found: (a) => a.isAddonPack, flag: "addonPack", status: (s) => s.addonPack },
  worldPack: {
    key: "worldPack",
    icon: "earth",
    label: "project.world",
    found: (a) => a.isWorldPack && !a.isDynamicWorldPack,
    flag: "worldPack",
    status: (s) => s.worldPack,
  },
  dynamicWorldPack: {
    key: "dynamicWorldPack",
    icon: "earthLock",
    label: "home.dynamic_world",
    found: (a) => a.isDynamicWorldPack,
    flag: "dynamicWorldPack",
    status: (s) => s.dynamicWorldPack,
  },
  behaviorPack: { key: "behaviorPack", icon: "puzzle", label: "bw.bp", found: (a) => a.hasBehaviorPack, flag: "worldBehaviorPack", status: (s) => s.worldBehaviorPack },
  resourcePack: {
    key: "resourcePack",
    icon: "palette",
    label: "bw.rp",
    found: holdsOwnResourcePack,
    flag: "worldResourcePack",
    status: (s) => s.worldResourcePack,
  },
  texturePack: { key: "texturePack", icon: "palette", label: "project.texturePack", found: (a) => a.isTexturePack, flag: "texturePack", status: (s) => s.texturePack },
  arts: {
    key: "arts",
    icon: "images",
    label: "project.art",
    found: (a) => a.hasMarketingArts || a.hasStoreArts,
    flag: "arts",
    status: (s) => Math.max(s.marketingArts, s.storeArts),
  },
};

const ITEMS_OF_KIND: Record<ImportKind, ImportItemKey[]> = {
  NORMAL: ["skinPack", "worldPack", "dynamicWorldPack", "behaviorPack", "resourcePack", "texturePack", "arts"],
  WORLD: ["worldPack", "dynamicWorldPack", "behaviorPack", "resourcePack"],
  TEXTURE: ["texturePack"],
  ADDON: ["behaviorPack", "resourcePack"],
  DYNAMIC_WORLD: [],
  SKIN: [],
};

const INFO_OF_KIND: Record<ImportKind, string> = {
  NORMAL: "pack.import.info.normal",
  WORLD: "pack.import.info.world",
  TEXTURE: "pack.import.info.texture",
  ADDON: "pack.import.info.addon",
  SKIN: "pack.import.info.skin",
  DYNAMIC_WORLD: "pack.import.info.dynamic_world",
};

const kindOrNormal = (kind: string): ImportKind => (Object.hasOwn(ITEMS_OF_KIND, kind) ? (kind as ImportKind) : "NORMAL");

/** The dictionary key of the info text under the title; any other kind counts as "NORMAL". */
export function importInfoKey(kind: string): string {
  return INFO_OF_KIND[kindOrNormal(kind)];
}

/** The items the dialog lists for the kind, in order. */
export function itemsOfKind(kind: string): ImportItem[] {
  return ITEMS_OF_KIND[kindOrNormal(kind)].map((key) => IMPORT_ITEMS[key]);
}

/** The import button may start a run: a source is chosen and analysed, nothing runs, a flag is set. */
export function canStartImport(state: ImportState): boolean {
  return Boolean(state.packFilePath) && !state.importing && state.packAnalysis !== null && Object.values(state.importFlags).some(Boolean);
}
