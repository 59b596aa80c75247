// Which pack-type tiles the home page offers, how they combine, and what each shows for the open project.
import { PackType, type PackType as PackTypeValue, type Project } from "@/store";

export interface Tile {
  key: string;
  type: PackTypeValue;
  color: string;
  /** The folder of its 24 animation frames under "/gif/". */
  frames: string;
}

export const TILES: Tile[] = [
  { key: "home.skinPack", type: PackType.SKIN, color: "bg-skin-1", frames: "skin_pack" },
  { key: "home.world", type: PackType.WORLD, color: "bg-world-1", frames: "world_icon" },
  { key: "home.dynamicWorlds", type: PackType.DYNAMIC_WORLD, color: "bg-dynamicWorld-1", frames: "dynamic_world" },
  { key: "home.texturePack", type: PackType.TEXTURE_PACK, color: "bg-texture-1", frames: "texture_pack" },
  { key: "home.mashup", type: PackType.MASHUP, color: "bg-mashup-1", frames: "mashup" },
  { key: "home.add_on", type: PackType.ADD_ON, color: "bg-mashup-1", frames: "add_on" },
];

export const COMBINATIONS: Array<{ result: PackTypeValue; components: PackTypeValue[] }> = [
  { result: PackType.WORLD_SKIN, components: [PackType.WORLD, PackType.SKIN] },
  { result: PackType.DYNAMIC_WORLD_SKIN, components: [PackType.DYNAMIC_WORLD, PackType.SKIN] },
  { result: PackType.TEXTURE_SKIN, components: [PackType.TEXTURE_PACK, PackType.SKIN] },
  { result: PackType.MASHUP, components: [PackType.TEXTURE_PACK, PackType.SKIN, PackType.WORLD] },
  { result: PackType.MASHUP, components: [PackType.TEXTURE_PACK, PackType.SKIN, PackType.DYNAMIC_WORLD] },
  { result: PackType.WORLD_TEXTURE, components: [PackType.WORLD, PackType.TEXTURE_PACK] },
  { result: PackType.DYNAMIC_WORLD_TEXTURE, components: [PackType.DYNAMIC_WORLD, PackType.TEXTURE_PACK] },
];

const { SKIN, WORLD, DYNAMIC_WORLD, TEXTURE_PACK, MASHUP, ADD_ON } = PackType;

export const COMPATIBILITY: Partial<Record<string, PackTypeValue[]>> = {
  [SKIN]: [WORLD, DYNAMIC_WORLD, TEXTURE_PACK, MASHUP],
  [WORLD]: [SKIN, TEXTURE_PACK, MASHUP],
  [DYNAMIC_WORLD]: [SKIN, TEXTURE_PACK, MASHUP],
  [TEXTURE_PACK]: [SKIN, WORLD, DYNAMIC_WORLD, MASHUP],
  [PackType.WORLD_SKIN]: [TEXTURE_PACK, MASHUP],
  [PackType.DYNAMIC_WORLD_SKIN]: [TEXTURE_PACK, MASHUP],
  [PackType.TEXTURE_SKIN]: [WORLD, DYNAMIC_WORLD, MASHUP],
  [PackType.WORLD_TEXTURE]: [SKIN, WORLD, TEXTURE_PACK, MASHUP],
  [PackType.DYNAMIC_WORLD_TEXTURE]: [SKIN, DYNAMIC_WORLD, TEXTURE_PACK, MASHUP],
  [MASHUP]: [SKIN, WORLD, DYNAMIC_WORLD, TEXTURE_PACK, MASHUP],
  [ADD_ON]: [ADD_ON],
};

type Parts = Pick<Project, "packType" | "worldPack" | "dynamicWorldPack" | "texturePack" | "skinPack">;

const MASHUP_PART: Partial<Record<string, keyof Parts>> = {
  [WORLD]: "worldPack",
  [DYNAMIC_WORLD]: "dynamicWorldPack",
  [TEXTURE_PACK]: "texturePack",
  [SKIN]: "skinPack",
};

export interface TileFlags {
  isPartOfCombination: boolean;
  isActive: boolean;
  canCombine: boolean;
}

/** What a tile shows for the open project (or none). */
export function tileFlags(project: Parts | null, tile: PackTypeValue): TileFlags {
  const type = project?.packType;
  if (!project || !type || type === PackType.NONE) return { isPartOfCombination: false, isActive: false, canCombine: true };
  let isPartOfCombination: boolean;
  if (type === MASHUP) {
    const part = MASHUP_PART[tile];
    isPartOfCombination = part !== undefined && project[part] != null;
  } else {
    isPartOfCombination = COMBINATIONS.some((row) => row.result === type && row.components.includes(tile));
  }
  const isActive = type === tile || isPartOfCombination;
  let canCombine = isActive || (COMPATIBILITY[type] ?? []).includes(tile);
  if (type === MASHUP && !isActive) {
    if (tile === WORLD && project.dynamicWorldPack) canCombine = false;
    if (tile === DYNAMIC_WORLD && project.worldPack) canCombine = false;
  }
  return { isPartOfCombination, isActive, canCombine };
}
