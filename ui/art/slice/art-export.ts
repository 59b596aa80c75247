// The submission names of exported art: where `saveAllArts` writes each file under the name A, and
// where `renameArts` moves it under the name N.
import type { Art, ProjectArts } from "@/store/model/types";

export type ExportedSlot = "keyArt" | "thumbnail" | "partnerArt" | "packIcon" | "panorama" | "marketingArts" | "storeArts";

export const MARKETING_ART_FOLDER = "Marketing Art";
export const STORE_ART_FOLDER = "Store Art";

interface Naming {
  interim: (index: number) => string;
  folder: string;
  final: (index: number) => string;
}

/** In the order `renameArts` moves them. */
const NAMING: ReadonlyArray<[ExportedSlot, Naming]> = [
  ["keyArt", { interim: () => "MarketingKeyArt.jpg", folder: MARKETING_ART_FOLDER, final: () => "MarketingKeyArt.jpg" }],
  ["thumbnail", { interim: () => "Thumbnail_0.jpg", folder: STORE_ART_FOLDER, final: () => "Thumbnail_0.jpg" }],
  ["partnerArt", { interim: () => "PartnerArt.jpg", folder: MARKETING_ART_FOLDER, final: () => "PartnerArt.jpg" }],
  ["packIcon", { interim: () => "packicon_0.jpg", folder: STORE_ART_FOLDER, final: () => "packicon_0.jpg" }],
  // The final panorama name carries no "_0".
  ["panorama", { interim: () => "panorama_0.jpg", folder: STORE_ART_FOLDER, final: () => "panorama.jpg" }],
  ["marketingArts", { interim: (i) => `MarketingScreenshot_${i}.jpg`, folder: MARKETING_ART_FOLDER, final: (i) => `MarketingScreenshot_${i}.jpg` }],
  ["storeArts", { interim: (i) => `screenshot_${i}.jpg`, folder: STORE_ART_FOLDER, final: (i) => `screenshot_${i}.jpg` }],
];

const namingOf = (slot: ExportedSlot) => NAMING.find(([name]) => name === slot)![1];

/** The file name `saveAllArts` gives an art (i counts from 0 in each list). */
export function interimName(name: string, slot: ExportedSlot, index = 0): string {
  return `${name}_${namingOf(slot).interim(index)}`;
}

export interface ArtPlace {
  art: Art;
  folder: string;
  fileName: string;
}

/** Every art of the project with its final folder and name, in the order of the moves. */
export function finalPlaces(arts: ProjectArts, name: string): ArtPlace[] {
  const places: ArtPlace[] = [];
  for (const [slot, naming] of NAMING) {
    const value = arts[slot];
    const list = Array.isArray(value) ? value : value ? [value] : [];
    list.forEach((art, index) => places.push({ art, folder: naming.folder, fileName: `${name}_${naming.final(index)}` }));
  }
  return places;
}
