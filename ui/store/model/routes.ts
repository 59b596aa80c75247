import { PackType, type SidebarSteps } from "./types";

export const AppRoutes = {
  HOME: "/",
  PROJECT: {
    ART: "/project/art/",
    SKIN_PACK: "/project/skin-pack/",
    WORLD: "/project/world/",
    DYNAMIC: "/project/dynamic/",
    TEXTURE_PACK: "/project/texture-pack/",
    ADDON: "/project/addon/",
    PACKAGE: "/project/package/",
  },
} as const;

type Step = [title: string, route: string];

const SKIN: Step = ["project.skinPack", AppRoutes.PROJECT.SKIN_PACK];
const WORLD: Step = ["project.world", AppRoutes.PROJECT.WORLD];
const DYNAMIC: Step = ["project.dynamicWorld", AppRoutes.PROJECT.DYNAMIC];
const TEXTURE: Step = ["project.texturePack", AppRoutes.PROJECT.TEXTURE_PACK];
const ADDON: Step = ["project.addOn", AppRoutes.PROJECT.ADDON];

const MIDDLE_STEPS: Partial<Record<string, Step[]>> = {
  [PackType.SKIN]: [SKIN],
  [PackType.WORLD]: [WORLD],
  [PackType.DYNAMIC_WORLD]: [DYNAMIC],
  [PackType.TEXTURE_PACK]: [TEXTURE],
  [PackType.ADD_ON]: [ADDON],
  [PackType.WORLD_SKIN]: [SKIN, WORLD],
  [PackType.DYNAMIC_WORLD_SKIN]: [SKIN, DYNAMIC],
  [PackType.TEXTURE_SKIN]: [SKIN, TEXTURE],
  [PackType.WORLD_TEXTURE]: [WORLD, TEXTURE],
  [PackType.DYNAMIC_WORLD_TEXTURE]: [DYNAMIC, TEXTURE],
  [PackType.MASHUP]: [SKIN, WORLD, TEXTURE],
};

// A mashup whose world is a dynamic world edits it on the dynamic-world step.
const DYNAMIC_MASHUP_STEPS: Step[] = [SKIN, DYNAMIC, TEXTURE];

/** The parts that decide between a mashup's world step and its dynamic-world step. */
export type WorldParts = { worldPack?: unknown; dynamicWorldPack?: unknown } | null | undefined;

const PACK_TYPE_STEP: Step = ["packType", AppRoutes.HOME];
const ART_STEP: Step = ["project.art", AppRoutes.PROJECT.ART];
const PACKAGE_STEP: Step = ["project.package", AppRoutes.PROJECT.PACKAGE];

export function getSidebarSteps(packType: string | null | undefined, parts?: WorldParts): SidebarSteps {
  const dynamicMashup = packType === PackType.MASHUP && parts?.dynamicWorldPack != null && parts.worldPack == null;
  const middle = dynamicMashup ? DYNAMIC_MASHUP_STEPS : packType != null && Object.hasOwn(MIDDLE_STEPS, packType) ? MIDDLE_STEPS[packType] : undefined;
  const steps = middle ? [PACK_TYPE_STEP, ART_STEP, ...middle, PACKAGE_STEP] : [PACK_TYPE_STEP];
  return { title: steps.map(([title]) => title), stepsPath: steps.map(([, route]) => route) };
}
