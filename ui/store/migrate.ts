import { getPackTypeFromAnalysis } from "./model/pack-type";
import { CreationType, PackType, type ImportKind, type PackPart, type Project, type WorldPack } from "./model/types";

export const WORLD_TEXTURE_INCOMPATIBLE = "[ERROR] [migrate] [migrateProjects] → Project is not compatible with World Texture Pack";
export const DYNAMIC_WORLD_TEXTURE_INCOMPATIBLE = "[ERROR] [migrate] [migrateProjects] → Project is not compatible with Dynamic World Texture Pack";

type PartMember = "worldPack" | "dynamicWorldPack" | "texturePack" | "skinPack";

/** The result type by open type; open types not listed keep their type. */
type TypeRule = Partial<Record<PackType, PackType>>;

const P = PackType;

function rule(entries: [PackType[], PackType][]): TypeRule {
  const table: TypeRule = {};
  for (const [openTypes, result] of entries) for (const open of openTypes) table[open] = result;
  return table;
}

interface ImportRule {
  takes: PartMember[];
  types: TypeRule;
  /** Open types the import cannot join, with the error it fails with. */
  incompatible?: [PackType[], string];
}

// A result that still holds the open skin pack stays a mashup, so no part the user has is left out.
const IMPORT_RULES: Partial<Record<PackType, ImportRule>> = {
  [P.MASHUP]: {
    takes: ["worldPack", "dynamicWorldPack", "texturePack", "skinPack"],
    types: rule([[Object.values(P), P.MASHUP]]),
  },
  [P.TEXTURE_SKIN]: {
    takes: ["texturePack", "skinPack"],
    types: rule([
      [[P.TEXTURE_PACK, P.SKIN, P.TEXTURE_SKIN], P.TEXTURE_SKIN],
      [[P.MASHUP, P.WORLD, P.WORLD_SKIN], P.MASHUP],
    ]),
  },
  [P.WORLD_SKIN]: {
    takes: ["worldPack", "skinPack"],
    types: rule([
      [[P.WORLD, P.SKIN, P.WORLD_SKIN], P.WORLD_SKIN],
      [[P.TEXTURE_PACK, P.TEXTURE_SKIN, P.MASHUP], P.MASHUP],
    ]),
  },
  [P.WORLD]: {
    takes: ["worldPack"],
    types: rule([
      [[P.MASHUP, P.TEXTURE_SKIN], P.MASHUP],
      [[P.WORLD], P.WORLD],
      [[P.SKIN, P.WORLD_SKIN], P.WORLD_SKIN],
      [[P.TEXTURE_PACK], P.WORLD_TEXTURE],
    ]),
  },
  [P.DYNAMIC_WORLD_SKIN]: {
    takes: ["dynamicWorldPack", "skinPack"],
    types: rule([
      [[P.DYNAMIC_WORLD, P.SKIN, P.DYNAMIC_WORLD_SKIN], P.DYNAMIC_WORLD_SKIN],
      [[P.TEXTURE_PACK, P.TEXTURE_SKIN, P.MASHUP], P.MASHUP],
    ]),
  },
  [P.DYNAMIC_WORLD]: {
    takes: ["dynamicWorldPack"],
    types: rule([
      [[P.MASHUP, P.TEXTURE_SKIN], P.MASHUP],
      [[P.DYNAMIC_WORLD], P.DYNAMIC_WORLD],
      [[P.SKIN, P.DYNAMIC_WORLD_SKIN], P.DYNAMIC_WORLD_SKIN],
      // A dynamic world and a texture pack without skins compose to this type.
      [[P.TEXTURE_PACK], P.DYNAMIC_WORLD_TEXTURE],
    ]),
  },
  [P.SKIN]: {
    takes: ["skinPack"],
    types: rule([
      [[P.MASHUP], P.MASHUP],
      [[P.SKIN], P.SKIN],
      [[P.WORLD, P.WORLD_SKIN], P.WORLD_SKIN],
      [[P.DYNAMIC_WORLD, P.DYNAMIC_WORLD_SKIN], P.DYNAMIC_WORLD_SKIN],
      [[P.TEXTURE_PACK, P.TEXTURE_SKIN], P.TEXTURE_SKIN],
    ]),
  },
  [P.WORLD_TEXTURE]: {
    takes: ["texturePack", "worldPack"],
    types: rule([
      [[P.MASHUP, P.SKIN, P.TEXTURE_SKIN, P.WORLD_SKIN], P.MASHUP],
      [[P.WORLD, P.WORLD_TEXTURE, P.TEXTURE_PACK], P.WORLD_TEXTURE],
    ]),
    incompatible: [[P.DYNAMIC_WORLD, P.DYNAMIC_WORLD_TEXTURE, P.DYNAMIC_WORLD_SKIN], WORLD_TEXTURE_INCOMPATIBLE],
  },
  [P.DYNAMIC_WORLD_TEXTURE]: {
    takes: ["texturePack", "dynamicWorldPack"],
    types: rule([
      [[P.SKIN, P.TEXTURE_SKIN, P.MASHUP, P.DYNAMIC_WORLD_SKIN], P.MASHUP],
      // An add-on project holds no skin pack; its new parts compose to this type.
      [[P.DYNAMIC_WORLD, P.DYNAMIC_WORLD_TEXTURE, P.TEXTURE_PACK, P.ADD_ON], P.DYNAMIC_WORLD_TEXTURE],
    ]),
    incompatible: [[P.WORLD_SKIN, P.WORLD, P.WORLD_TEXTURE], DYNAMIC_WORLD_TEXTURE_INCOMPATIBLE],
  },
};

const TEXTURE_NORMAL_TYPES = rule([
  [[P.WORLD, P.WORLD_TEXTURE], P.WORLD_TEXTURE],
  [[P.DYNAMIC_WORLD, P.DYNAMIC_WORLD_TEXTURE], P.DYNAMIC_WORLD_TEXTURE],
  [[P.SKIN, P.TEXTURE_SKIN], P.TEXTURE_SKIN],
  [[P.MASHUP, P.WORLD_SKIN, P.DYNAMIC_WORLD_SKIN], P.MASHUP],
]);

/** An add-on pack's folder as a pack of a world template. */
export function intoWorldTemplate(filePath: string): string {
  if (filePath.includes("world_template")) return filePath.replace("world_template/", "");
  return filePath.replace("Content/", "Content/world_template/");
}

function withMovedPath(part: PackPart): PackPart {
  return { ...part, filePath: intoWorldTemplate(part.filePath ?? "") };
}

function takeImportedTexture(result: Project, imported: Project, kind: ImportKind): Project {
  switch (kind) {
    case "NORMAL":
      if (!imported.texturePack) return result;
      return { ...result, texturePack: imported.texturePack, packType: TEXTURE_NORMAL_TYPES[result.packType] ?? result.packType };
    case "WORLD":
    case "DYNAMIC_WORLD": {
      const member = kind === "WORLD" ? "worldPack" : "dynamicWorldPack";
      const open = result[member];
      const source = imported[member];
      if (!open || !source) return result;
      return { ...result, [member]: { ...open, resourcePack: source.resourcePack } };
    }
    case "ADDON":
      if (!result.addonPack || !imported.addonPack) return result;
      return { ...result, addonPack: { ...result.addonPack, resourcePack: imported.addonPack.resourcePack } };
    case "TEXTURE":
      if (!result.texturePack || !imported.texturePack) return result;
      return { ...result, texturePack: imported.texturePack };
    default:
      return result;
  }
}

function takeImportedAddon(result: Project, imported: Project): Project {
  const analysis = imported.packAnalysis;
  const behaviorPack = analysis?.hasBehaviorPack ? imported.addonPack?.behaviorPack : undefined;
  const resourcePack = analysis?.hasResourcePack ? imported.addonPack?.resourcePack : undefined;
  if (result.packType === P.ADD_ON && result.addonPack) {
    return {
      ...result,
      addonPack: {
        ...result.addonPack,
        ...(behaviorPack ? { behaviorPack } : {}),
        ...(resourcePack ? { resourcePack } : {}),
      },
    };
  }
  const member = result.worldPack ? "worldPack" : result.dynamicWorldPack ? "dynamicWorldPack" : null;
  if (!member) return result;
  const world: WorldPack = {
    ...result[member],
    ...(behaviorPack ? { behaviorPack: withMovedPath(behaviorPack) } : {}),
    ...(resourcePack ? { resourcePack: withMovedPath(resourcePack) } : {}),
  };
  return { ...result, [member]: world, addonPack: null };
}

/**
 * Lays the parts of an imported record of a type over a copy of the open
 * project and gives the resulting type. Throws for the two incompatible
 * combinations.
 */
export function takeImportedParts(open: Project, imported: Project, importedType: PackType, kind: ImportKind): Project {
  let result: Project = { ...open };
  if (importedType === P.TEXTURE_PACK) return takeImportedTexture(result, imported, kind);
  if (importedType === P.ADD_ON) return takeImportedAddon(result, imported);
  const importRule = IMPORT_RULES[importedType];
  if (!importRule) return result;
  const [refused, message] = importRule.incompatible ?? [[], ""];
  if (refused.includes(open.packType)) throw new Error(message);

  for (const member of importRule.takes) {
    // A part the import lacks never empties the open one.
    if (imported[member] != null) result = { ...result, [member]: imported[member] };
  }
  if (importedType === P.WORLD && open.packType === P.WORLD && result.worldPack && open.worldPack) {
    result.worldPack = {
      world: result.worldPack.world ?? open.worldPack.world,
      resourcePack: result.worldPack.resourcePack ?? open.worldPack.resourcePack,
      behaviorPack: result.worldPack.behaviorPack ?? open.worldPack.behaviorPack,
    };
  }
  return { ...result, packType: importRule.types[open.packType] ?? open.packType };
}

/** The imported record as a project of its own (no project open). */
export function asImportedProject(imported: Project): Project {
  const holdsWorld = imported.worldPack != null || imported.dynamicWorldPack != null;
  return {
    ...imported,
    packType: getPackTypeFromAnalysis(imported.packAnalysis),
    creationType: CreationType.IMPORT,
    addonPack: holdsWorld ? null : imported.addonPack,
  };
}
