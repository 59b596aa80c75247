// The facts the Project tab lists about the open project: its packs and the analysis of imported content.
import { PackType, type PackAnalysis, type PackPart, type Project, type SkinPack, type WorldPack } from "@/store";
import { formatVersion } from "@/editors/version-text";

export interface InfoRow {
  label: string;
  value: string;
}

type Translate = (key: string) => string;
type PartFacts = Pick<PackPart, "texts" | "defaultLangIndex" | "manifest">;

function partTexts(part: PartFacts | SkinPack) {
  return part.texts?.[part.defaultLangIndex];
}

function rowsOf(t: Translate, entries: Array<[label: string, value: string | undefined | null]>): InfoRow[] {
  return entries.map(([label, value]) => ({ label: t(label), value: value ? value : t("settings.pack.notAvailable") }));
}

const versionOf = (part: PartFacts | SkinPack) => formatVersion(part.manifest?.header?.version);

function nameGroup(t: Translate, part: PartFacts): InfoRow[] {
  return rowsOf(t, [
    ["settings.pack.packName", partTexts(part)?.packName],
    ["settings.pack.packDescription", partTexts(part)?.packDescription],
    ["settings.pack.manifestVersion", versionOf(part)],
  ]);
}

function packGroup(t: Translate, part: PartFacts | undefined, kind: "behavior" | "resource"): InfoRow[] {
  if (!part) return [];
  return rowsOf(t, [
    [`settings.pack.${kind}PackName`, partTexts(part)?.packName],
    [`settings.pack.${kind}PackDescription`, partTexts(part)?.packDescription],
    ["settings.pack.manifestVersion", versionOf(part)],
    [`settings.pack.${kind}PackId`, part.manifest?.header?.uuid],
  ]);
}

function worldRows(t: Translate, pack: WorldPack | null): InfoRow[] | null {
  if (!pack?.world) return null;
  return [...nameGroup(t, pack.world), ...packGroup(t, pack.behaviorPack, "behavior"), ...packGroup(t, pack.resourcePack, "resource")];
}

function skinRows(t: Translate, pack: SkinPack | null): InfoRow[] | null {
  if (!pack) return null;
  return rowsOf(t, [
    ["settings.pack.packName", partTexts(pack)?.packName],
    ["settings.pack.packDescription", partTexts(pack)?.packDescription],
    ["settings.pack.numberOfSkins", String(pack.skinList?.length ?? 0)],
    ["settings.pack.skinResolution", pack.skinResolution],
    ["settings.pack.manifestVersion", versionOf(pack)],
  ]);
}

/** The type's name key and the rows of its part; the combined types and "none" list nothing. */
const ROWS_OF_TYPE: Partial<Record<PackType, [typeName: string, rows: (t: Translate, project: Project) => InfoRow[] | null]>> = {
  [PackType.SKIN]: ["project.skinPack", (t, project) => skinRows(t, project.skinPack)],
  [PackType.WORLD]: ["project.world", (t, project) => worldRows(t, project.worldPack)],
  [PackType.TEXTURE_PACK]: ["project.texturePack", (t, project) => (project.texturePack ? nameGroup(t, project.texturePack) : null)],
  [PackType.DYNAMIC_WORLD]: ["project.dynamicWorld", (t, project) => worldRows(t, project.dynamicWorldPack)],
  [PackType.ADD_ON]: [
    "project.addOn",
    (t, project) => (project.addonPack ? [...packGroup(t, project.addonPack.behaviorPack, "behavior"), ...packGroup(t, project.addonPack.resourcePack, "resource")] : null),
  ],
};

export function packRows(project: Project, t: Translate): InfoRow[] {
  const entry = ROWS_OF_TYPE[project.packType];
  const rows = entry?.[1](t, project);
  if (!entry || !rows) return [];
  return [{ label: t("project.packType"), value: t(entry[0]) }, ...rows];
}

const ANALYSIS_FLAGS = [
  "isSkinPack",
  "isWorldPack",
  "isDynamicWorldPack",
  "isAddonPack",
  "hasBehaviorPack",
  "hasResourcePack",
  "isTexturePack",
  "isResourcePack",
] as const satisfies ReadonlyArray<keyof PackAnalysis>;

/** The ten rows of an import's analysis; none without one. */
export function analysisRows(analysis: PackAnalysis | null, t: Translate): InfoRow[] {
  if (!analysis) return [];
  const label = (name: string) => t(`settings.packAnalysis.${name}`);
  return [
    { label: label("defaultPackName"), value: String(analysis.defaultPackName ?? "") },
    ...ANALYSIS_FLAGS.map((flag) => ({ label: label(flag), value: t(analysis[flag] ? "bw.yes" : "bw.no") })),
    { label: label("fileOrFolderPath"), value: String(analysis.fileOrFolderPath ?? "") },
  ];
}
