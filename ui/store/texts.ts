import type { PackPart, PackText, Project, SkinPack, Translation } from "./model/types";
import type { AppGet, AppSet, LanguageActions, ProjectSlice, SessionSlice, TextActions, TextTarget } from "./slice-types";

/** The members of the store the text actions read and change. */
type TextsNeeds = Pick<ProjectSlice, "project"> & Pick<SessionSlice, "addDebug">;

export const modalTypeMapBehavior = {
  ADDON: "ADDON_BEHAVIOR_PACK",
  DYNAMIC_WORLD: "DYNAMIC_WORLD_BEHAVIOR_PACK",
  WORLD: "WORLD_BEHAVIOR_PACK",
} as const satisfies Record<string, TextTarget>;

export const modalTypeMapResource = {
  ADDON: "ADDON_RESOURCE_PACK",
  DYNAMIC_WORLD: "DYNAMIC_WORLD_RESOURCE_PACK",
  WORLD: "WORLD_RESOURCE_PACK",
} as const satisfies Record<string, TextTarget>;

type TextPart = PackPart | SkinPack;
type Holder = "worldPack" | "dynamicWorldPack" | "addonPack";
type Member = "world" | "behaviorPack" | "resourcePack";

const PART_OF_TARGET: Record<Exclude<TextTarget, "NONE" | "SKIN">, [Holder, Member]> = {
  WORLD: ["worldPack", "world"],
  WORLD_BEHAVIOR_PACK: ["worldPack", "behaviorPack"],
  WORLD_RESOURCE_PACK: ["worldPack", "resourcePack"],
  DYNAMIC_WORLD: ["dynamicWorldPack", "world"],
  DYNAMIC_WORLD_BEHAVIOR_PACK: ["dynamicWorldPack", "behaviorPack"],
  DYNAMIC_WORLD_RESOURCE_PACK: ["dynamicWorldPack", "resourcePack"],
  ADDON_BEHAVIOR_PACK: ["addonPack", "behaviorPack"],
  ADDON_RESOURCE_PACK: ["addonPack", "resourcePack"],
};

export const isEnglishText = (text: PackText) => text.packTextLanguage?.toLowerCase() === "en_us.lang";

/** Index of the English text ("en_us.lang" in any case), else 0. */
export function getDefaultLangIndex(texts: PackText[]): number {
  return Math.max(texts.findIndex(isEnglishText), 0);
}

function isKnownTarget(target: string): target is Exclude<TextTarget, "NONE"> {
  return target === "SKIN" || Object.hasOwn(PART_OF_TARGET, target);
}

export function getTextPart(project: Project, target: TextTarget): TextPart | undefined {
  if (target === "NONE") return undefined;
  if (target === "SKIN") return project.skinPack ?? undefined;
  const [holder, member] = PART_OF_TARGET[target];
  const pack = project[holder] as Partial<Record<Member, PackPart>> | null;
  return pack?.[member] ?? undefined;
}

/** A new project record with the target's part replaced. */
export function withTextPart(project: Project, target: TextTarget, part: TextPart): Project {
  if (target === "NONE") return project;
  if (target === "SKIN") return { ...project, skinPack: part as SkinPack };
  const [holder, member] = PART_OF_TARGET[target];
  return { ...project, [holder]: { ...project[holder], [member]: part } };
}

/**
 * Every text with the change laid over it; a part imported without language files gets an
 * English one, so that what is typed can be written out.
 */
export function withEveryText(texts: readonly PackText[], change: Partial<PackText>): PackText[] {
  if (texts.length === 0) return [{ ...englishText(), ...change }];
  return texts.map((text) => ({ ...text, ...change }));
}

const englishText = (): PackText => ({ packTextLanguage: "en_US.lang", packName: "", packDescription: "", translations: [] });

function replaceText(part: TextPart, index: number, change: Partial<PackText>): TextPart {
  const texts = [...part.texts];
  if (texts[index]) {
    texts[index] = { ...texts[index], ...change };
    return { ...part, texts };
  }
  // A part imported without language files has no text to change: give it an
  // English one, so that what is typed can be written out.
  texts.push({ ...englishText(), ...change });
  return { ...part, texts, defaultLangIndex: texts.length - 1 };
}

function hasTextList(part: TextPart | undefined): part is TextPart {
  return !!part && Array.isArray(part.texts);
}

function hasSomeText(part: TextPart | undefined): part is TextPart {
  return hasTextList(part) && part.texts.length > 0;
}

const WORLD_TARGETS = {
  WORLD: ["WORLD_BEHAVIOR_PACK", "WORLD_RESOURCE_PACK"],
  DYNAMIC_WORLD: ["DYNAMIC_WORLD_BEHAVIOR_PACK", "DYNAMIC_WORLD_RESOURCE_PACK"],
} as const;

function carryToWorldPacks(project: Project, target: TextTarget, change: (suffix: " Behavior Pack" | " Resource Pack") => Partial<PackText>): Project {
  if (target !== "WORLD" && target !== "DYNAMIC_WORLD") return project;
  const [behaviorTarget, resourceTarget] = WORLD_TARGETS[target];
  let result = project;
  for (const [packTarget, suffix] of [
    [behaviorTarget, " Behavior Pack"],
    [resourceTarget, " Resource Pack"],
  ] as const) {
    const pack = getTextPart(result, packTarget);
    if (hasSomeText(pack)) {
      result = withTextPart(result, packTarget, replaceText(pack, pack.defaultLangIndex ?? 0, change(suffix)));
    }
  }
  return result;
}

/** The name, description and value actions (members of the settings slice). */
export function createTextActions(set: AppSet<TextsNeeds>, get: AppGet<TextsNeeds>): TextActions {
  return {
    updateTextName: (target, name) => {
      const project = get().project;
      if (!project || target === "NONE") return;
      if (!isKnownTarget(target)) {
        void get().addDebug("|INVALID TEXT TYPE|", target);
        return;
      }
      void get().addDebug("|UPDATING TEXT NAME|", target, name);
      const part = getTextPart(project, target);
      if (!hasTextList(part)) return;
      if (part.defaultLangIndex == null) throw new Error("defaultLangIndex is required");
      let result = withTextPart(project, target, replaceText(part, part.defaultLangIndex, { packName: name }));
      if (part.defaultLangIndex === 0) {
        result = carryToWorldPacks(result, target, (suffix) => ({ packName: name + suffix }));
      }
      set({ project: result });
    },

    updateTextDescription: (target, description, index) => {
      const project = get().project;
      if (!project || target === "NONE") return;
      if (!isKnownTarget(target)) {
        void get().addDebug("|INVALID TEXT TYPE|", target);
        return;
      }
      void get().addDebug("|UPDATING TEXT DESCRIPTION|", target, description);
      const part = getTextPart(project, target);
      if (!hasTextList(part)) return;
      const textIndex = part.defaultLangIndex ?? index;
      if (textIndex == null) throw new Error("defaultLangIndex is required");
      let result = withTextPart(project, target, replaceText(part, textIndex, { packDescription: description }));
      if (textIndex === 0) result = carryToWorldPacks(result, target, () => ({ packDescription: description }));
      set({ project: result });
    },

    updateTextValue: (target, value, textIndex, translationIndex) => {
      const project = get().project;
      if (!project || target === "NONE") return;
      if (!isKnownTarget(target)) {
        void get().addDebug("|INVALID TEXT TYPE|", target);
        return;
      }
      void get().addDebug("|UPDATING TEXT VALUE|", target, value, textIndex, translationIndex);
      const part = getTextPart(project, target);
      const text = hasTextList(part) ? part.texts[textIndex] : undefined;
      const line = text?.translations?.[translationIndex];
      if (!part || !text || !line || line.value === value) return;
      const translations = [...text.translations];
      translations[translationIndex] = { ...line, value };
      const texts = [...part.texts];
      texts[textIndex] = { ...text, translations };
      set({ project: withTextPart(project, target, { ...part, texts }) });
    },
  };
}

type ListTarget = "SKIN" | "WORLD" | "WORLD_RESOURCE_PACK" | "WORLD_BEHAVIOR_PACK";

function isListTarget(target: TextTarget): target is ListTarget {
  return target === "SKIN" || target === "WORLD" || target === "WORLD_RESOURCE_PACK" || target === "WORLD_BEHAVIOR_PACK";
}

/** The language-list actions (members of the project slice). */
export function createLanguageActions(set: AppSet<TextsNeeds>, get: AppGet<TextsNeeds>): LanguageActions {
  const listPart = (target: TextTarget): { project: Project; part: TextPart | undefined } | undefined => {
    const project = get().project;
    if (!project || !isListTarget(target)) return undefined;
    return { project, part: getTextPart(project, target) };
  };

  const changeTranslations = (target: TextTarget, language: string, change: (translations: Translation[]) => Translation[]) => {
    const found = listPart(target);
    if (!found || !hasSomeText(found.part)) return;
    const index = found.part.texts.findIndex((text) => text.packTextLanguage === language);
    if (index === -1) return;
    const texts = [...found.part.texts];
    texts[index] = { ...texts[index], translations: change([...(texts[index].translations ?? [])]) };
    set({ project: withTextPart(found.project, target, { ...found.part, texts }) });
  };

  return {
    getIndexByLanguage: (target, language) => {
      const part = listPart(target)?.part;
      if (!hasTextList(part)) return -1;
      return part.texts.findIndex((text) => text.packTextLanguage === language);
    },

    addLanguage: (target, text) => {
      if (!get().project) return -1;
      if (!isListTarget(target)) return 0;
      const found = listPart(target);
      const part = found?.part;
      const accepts = target === "SKIN" ? hasTextList(part) : hasSomeText(part);
      if (!found || !part || !accepts) return -1;
      const texts = [...part.texts, text];
      set({ project: withTextPart(found.project, target, { ...part, texts }) });
      return texts.findIndex((entry) => entry.packTextLanguage === text.packTextLanguage);
    },

    removeLanguage: (target, index) => {
      const found = listPart(target);
      const part = found?.part;
      if (!found || !hasSomeText(part) || !part.texts[index]) return;
      const texts = part.texts.filter((_, position) => position !== index);
      set({ project: withTextPart(found.project, target, { ...part, texts }) });
    },

    addLanguageKey: (target, language, translation) => changeTranslations(target, language, (translations) => [...translations, translation]),

    removeLanguageKey: (target, language, translationIndex) =>
      changeTranslations(target, language, (translations) => translations.filter((_, position) => position !== translationIndex)),
  };
}
