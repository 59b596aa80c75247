import type { PackAnalysis, PackPart, Project, SkinPack } from "./model/types";
import { getDefaultLangIndex, isEnglishText as isEnglish } from "./texts";

const isBlank = (value: string | undefined) => !value || value.trim() === "";

function completeTexts<T extends PackPart | SkinPack>(part: T, name: string, description: string): T {
  if (!Array.isArray(part.texts) || part.texts.length === 0) {
    return {
      ...part,
      texts: [{ packTextLanguage: "en_US.lang", packName: name, packDescription: description, translations: [] }],
      defaultLangIndex: 0,
    };
  }
  const ordered = [...part.texts.filter(isEnglish), ...part.texts.filter((text) => !isEnglish(text))];
  const texts = ordered.map((text) => ({
    ...text,
    packName: isBlank(text.packName) ? name : text.packName,
    packDescription: isBlank(text.packDescription) ? description : text.packDescription,
  }));
  return { ...part, texts, defaultLangIndex: getDefaultLangIndex(texts) };
}

function withManifestKeys(part: PackPart): PackPart {
  if (!part.manifest) return part;
  const header = { ...part.manifest.header, name: "pack.name", description: "pack.description" };
  return { ...part, manifest: { ...part.manifest, header } };
}

type WorldHolder = "worldPack" | "dynamicWorldPack";
type WorldMember = "world" | "behaviorPack" | "resourcePack";

interface WorldRow {
  holder: WorldHolder;
  member: WorldMember;
  applies: (analysis: PackAnalysis) => boolean;
  name: (n: string) => string;
  description: (n: string) => string;
}

const worldName = (n: string) => n;
const worldDescription = (n: string) => `Default ${n} World Pack Description`;
const behaviorName = (n: string) => `${n} Behavior Pack`;
const behaviorDescription = (n: string) => `Default ${n} Behavior Pack Description`;
const resourceName = (n: string) => `${n} Resource Pack`;
const resourceDescription = (n: string) => `Default ${n} Resource Pack Description`;

const WORLD_ROWS: WorldRow[] = [
  { holder: "worldPack", member: "world", applies: (a) => a.isWorldPack, name: worldName, description: worldDescription },
  { holder: "dynamicWorldPack", member: "world", applies: (a) => a.isDynamicWorldPack, name: worldName, description: worldDescription },
  { holder: "worldPack", member: "behaviorPack", applies: (a) => a.hasBehaviorPack, name: behaviorName, description: behaviorDescription },
  { holder: "dynamicWorldPack", member: "behaviorPack", applies: (a) => a.hasBehaviorPack, name: behaviorName, description: behaviorDescription },
  { holder: "worldPack", member: "resourcePack", applies: (a) => a.hasResourcePack, name: resourceName, description: resourceDescription },
  { holder: "dynamicWorldPack", member: "resourcePack", applies: (a) => a.hasResourcePack, name: resourceName, description: resourceDescription },
];

/** Completes the texts of an imported project: English first, blank names and descriptions filled. */
export function fixProjectTexts(project: Project): Project {
  const analysis = project.packAnalysis;
  if (!analysis) return project;
  const n = analysis.defaultPackName;
  let result = project;
  for (const row of WORLD_ROWS) {
    const pack = result[row.holder];
    const part = pack?.[row.member];
    if (!pack || !part || !row.applies(analysis)) continue;
    const fixed = completeTexts(withManifestKeys(part), row.name(n), row.description(n));
    result = { ...result, [row.holder]: { ...pack, [row.member]: fixed } };
  }
  const skinPaths = analysis.skinPackPaths;
  const skinTextsMissing = !skinPaths?.text_json || !skinPaths?.textFiles?.length;
  if (analysis.isSkinPack && skinTextsMissing && result.skinPack && Array.isArray(result.skinPack.texts)) {
    result = { ...result, skinPack: completeTexts(result.skinPack, n, `Default ${n} Skin Pack Description`) };
  }
  return result;
}
