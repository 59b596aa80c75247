// Which image each art slot accepts, and how an uploaded file is converted before the project holds it.
import type { Art, ArtKind, ProjectArts } from "@/store/model/types";

export type ListArtKind = "marketingArts" | "storeArts";

interface SizeRule {
  fits: (width: number, height: number) => boolean;
  /** The text that fills {{correctSize}} of the refusal. */
  correctSize: string;
}

const exactly = (width: number, height: number): SizeRule => ({
  fits: (w, h) => w === width && h === height,
  correctSize: `${width} x ${height}px`,
});

const FULL_HD = exactly(1920, 1080);
const STORE_SIZE = exactly(800, 450);
// Both accepted icon sizes are named, also for the pack icon.
const ICON: SizeRule = {
  fits: (w, h) => (w === 256 && h === 256) || (w === 64 && h === 64),
  correctSize: "64 x 64 or 256 x 256px",
};
export const PANORAMA_MIN_WIDTH = 1000;
export const PANORAMA_MAX_WIDTH = 4000;
const PANORAMA: SizeRule = {
  fits: (w, h) => h === 450 && w >= PANORAMA_MIN_WIDTH && w <= PANORAMA_MAX_WIDTH,
  correctSize: `[${PANORAMA_MIN_WIDTH}-${PANORAMA_MAX_WIDTH}] x 450px`,
};

export const SIZE_RULES: Readonly<Record<ArtKind, SizeRule>> = {
  keyArt: FULL_HD,
  partnerArt: FULL_HD,
  marketingArts: FULL_HD,
  storeArts: STORE_SIZE,
  worldIcon: STORE_SIZE,
  thumbnail: STORE_SIZE,
  panorama: PANORAMA,
  packIcon: ICON,
  behaviorPackIcon: ICON,
  resourcePackIcon: ICON,
  textureIcon: ICON,
};

export const MAX_STORE_ARTS = 10;
export const MAX_FAVOURITES = 10;
export const MIN_FAVOURITES_FOR_EXPORT = 5;

/** The text after the last "." of a name, as written; empty without one. */
export function extensionOf(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot === -1 ? "" : name.slice(dot + 1);
}

/** PNG and ".jpeg" uploads become ".jpg" JPEGs; a ".jpeg" world icon stays as it is. */
export function convertsToJpeg(name: string, kind: ArtKind): boolean {
  const extension = extensionOf(name);
  return extension === "png" || (extension === "jpeg" && kind !== "worldIcon");
}

/** Whether a list upload looks at the file at all. */
export function isListImageName(name: string): boolean {
  return /(jpg|png|jpeg)$/.test(extensionOf(name));
}

export const iconSizeOf = (width: number) => `${width}x${width}`;

export function favouriteCount(arts: readonly Art[]): number {
  return arts.filter((art) => art.favorite).length;
}

/** Favourites first, then the others, each group in its list order. */
export function exportOrder(arts: readonly Art[]): Art[] {
  return [...arts.filter((art) => art.favorite), ...arts.filter((art) => !art.favorite)];
}

export function listOf(arts: ProjectArts, kind: ListArtKind): Art[] {
  return arts[kind] ?? [];
}

const DEFAULT_PARTNER_ART_NAME = "defaultPartnerArt.jpg";

export function namesDefaultPartnerArt(text: string | undefined | null): boolean {
  return Boolean(text?.includes(DEFAULT_PARTNER_ART_NAME));
}

/** The settings' default partner art keeps its file and its display address when a project lets it go. */
export function isDefaultPartnerArt(art: Art): boolean {
  const fileName = art.file instanceof File ? art.file.name : undefined;
  return [fileName, art.path, art.local_path].some(namesDefaultPartnerArt);
}
