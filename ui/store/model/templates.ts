import type { AddonPack, PackPart, PackText, SkinPack, WorldPack } from "./types";

function englishText(): PackText {
  return { packTextLanguage: "en_US.lang", packName: "", packDescription: "", translations: [] };
}

function deepFreeze<T>(value: T): T {
  if (value && typeof value === "object") {
    for (const member of Object.values(value)) deepFreeze(member);
    Object.freeze(value);
  }
  return value;
}

/** The members every part starts with before its manifest. */
function blankPart(): Pick<PackPart, "file" | "filePath" | "defaultLangIndex" | "importType" | "texts"> {
  return { file: null, filePath: "", defaultLangIndex: 0, importType: "UNKNOWN", texts: [englishText()] };
}

// The templates are frozen so that a part taken without a copy fails loudly
// instead of leaking one project's edits into the next.
export const DEFAULT_SKIN_PACK: SkinPack = deepFreeze({
  manifest: {
    format_version: 2,
    header: { name: "pack.name", uuid: "", version: [1, 0, 0] },
    modules: [{ type: "skin_pack", uuid: "", version: [1, 0, 0] }],
    metadata: {},
  },
  skinList: [],
  skinsJSON: { skins: [], serialize_name: "", localization_name: "" },
  skinResolution: null,
  texts: [englishText()],
  defaultLangIndex: 0,
  importType: "UNKNOWN",
});

/** The world template; the dynamic world's differs only in allowing a random seed. */
function worldTemplate(dynamic: boolean): WorldPack {
  return {
    world: {
      ...blankPart(),
      manifest: {
        format_version: 2,
        header: {
          name: "pack.name",
          description: "pack.description",
          version: [1, 0, 0],
          uuid: "",
          lock_template_options: true,
          base_game_version: [],
          ...(dynamic ? { allow_random_seed: true } : {}),
        },
        modules: [{ type: "world_template", uuid: "", version: [1, 0, 0] }],
        metadata: {},
      },
    },
  };
}

export const DEFAULT_WORLD_PACK: WorldPack = deepFreeze(worldTemplate(false));

export const DEFAULT_DYNAMIC_WORLD_PACK: WorldPack = deepFreeze(worldTemplate(true));

export const DEFAULT_TEXTURE_PACK: PackPart = deepFreeze({
  ...blankPart(),
  manifest: {
    format_version: 2,
    header: {
      description: "pack.description",
      name: "pack.name",
      uuid: "",
      version: [],
      min_engine_version: [],
    },
    modules: [{ type: "resources", uuid: "", version: [1, 0, 0] }],
    dependencies: [],
    metadata: {},
  },
  folderName: "Default_Pack",
});

function addonPart(moduleType: string): PackPart {
  return {
    file: null,
    filePath: "",
    defaultLangIndex: 0,
    importType: "UNKNOWN",
    manifest: {
      format_version: 2,
      header: {
        name: "pack.name",
        description: "pack.description",
        version: [],
        uuid: "",
        min_engine_version: [],
      },
      modules: [{ type: moduleType, uuid: "", version: [] }],
      dependencies: [],
      metadata: { product_type: "addon" },
    },
    texts: [englishText()],
    folderName: "Default_Pack",
  };
}

export const DEFAULT_ADDON_PACK: AddonPack = deepFreeze({
  behaviorPack: addonPart("data"),
  resourcePack: addonPart("resources"),
});

/** An independent, writable copy of a template. */
export function fromTemplate<T>(template: T): T {
  return structuredClone(template);
}

export const newSkinPack = (): SkinPack => fromTemplate(DEFAULT_SKIN_PACK);
export const newWorldPack = (): WorldPack => fromTemplate(DEFAULT_WORLD_PACK);
export const newDynamicWorldPack = (): WorldPack => fromTemplate(DEFAULT_DYNAMIC_WORLD_PACK);
export const newTexturePack = (): PackPart => fromTemplate(DEFAULT_TEXTURE_PACK);
export const newAddonPack = (): AddonPack => fromTemplate(DEFAULT_ADDON_PACK);
