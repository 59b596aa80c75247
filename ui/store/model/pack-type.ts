import { PackType, type PackAnalysis } from "./types";

export function isDynamicPack(packType: string | null | undefined): boolean {
  return packType === PackType.DYNAMIC_WORLD || packType === PackType.DYNAMIC_WORLD_SKIN || packType === PackType.DYNAMIC_WORLD_TEXTURE;
}

type AnalysisFlags = Pick<PackAnalysis, "isAddonPack" | "isSkinPack" | "isTexturePack" | "isWorldPack" | "isDynamicWorldPack">;

/** The pack type that imported content amounts to; the first rule that holds wins. */
export function getPackTypeFromAnalysis(analysis?: Partial<AnalysisFlags> | null): PackType {
  if (!analysis) return PackType.NONE;
  const { isAddonPack, isSkinPack, isTexturePack, isWorldPack, isDynamicWorldPack } = analysis;
  if (isAddonPack) return PackType.ADD_ON;
  // A dynamic world counts like a world here, so that skins + texture pack +
  // dynamic world keep all three parts.
  if (isSkinPack && isTexturePack && (isWorldPack || isDynamicWorldPack)) return PackType.MASHUP;
  if (isSkinPack && isTexturePack) return PackType.TEXTURE_SKIN;
  // A texture pack beside a world keeps both parts.
  if (isTexturePack && isDynamicWorldPack) return PackType.DYNAMIC_WORLD_TEXTURE;
  if (isTexturePack && isWorldPack) return PackType.WORLD_TEXTURE;
  if (isDynamicWorldPack && isSkinPack) return PackType.DYNAMIC_WORLD_SKIN;
  if (isDynamicWorldPack) return PackType.DYNAMIC_WORLD;
  if (isSkinPack && isWorldPack) return PackType.WORLD_SKIN;
  if (isSkinPack) return PackType.SKIN;
  if (isTexturePack) return PackType.TEXTURE_PACK;
  if (isWorldPack) return PackType.WORLD;
  return PackType.NONE;
}

/** The combined type of the parts present (a part is present when not null). */
export function getProjectPropsByPacks(skinPack: unknown, worldPack: unknown, texturePack: unknown, dynamicWorldPack: unknown): { packType: PackType } {
  const s = skinPack != null;
  const w = worldPack != null;
  const t = texturePack != null;
  const d = dynamicWorldPack != null;
  return { packType: combine(s, w, t, d) };
}

function combine(s: boolean, w: boolean, t: boolean, d: boolean): PackType {
  if (!s && !w && !t && !d) return PackType.NONE;
  if (s && (w || d) && t) return PackType.MASHUP;
  if (s && t && !w && !d) return PackType.TEXTURE_SKIN;
  if (w && t && !s && !d) return PackType.WORLD_TEXTURE;
  if (d && t && !s && !w) return PackType.DYNAMIC_WORLD_TEXTURE;
  if (s && d && !w && !t) return PackType.DYNAMIC_WORLD_SKIN;
  if (s && w && !t && !d) return PackType.WORLD_SKIN;
  const only = [s, w, t, d].filter(Boolean).length === 1;
  if (only && s) return PackType.SKIN;
  if (only && w) return PackType.WORLD;
  if (only && t) return PackType.TEXTURE_PACK;
  if (only && d) return PackType.DYNAMIC_WORLD;
  return PackType.NONE;
}
