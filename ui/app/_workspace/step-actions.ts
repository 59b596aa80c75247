import { AppRoutes, PackType, type PackType as PackTypeValue } from "@/store";

export interface StepAction {
  path: string;
  button: string;
  /** Runs the action; answers the route to go to, or null to stay. */
  run: (packType: PackTypeValue, createProject: (packType: PackTypeValue) => Promise<unknown>, setCurrentStep: (index: number) => void) => Promise<string | null>;
  shouldDisable: (packType: PackTypeValue) => boolean;
}

/** The one step action: the world step adds a skin pack and moves on to it. */
export const STEP_ACTIONS: StepAction[] = [
  {
    path: AppRoutes.PROJECT.WORLD,
    button: "pack.world.addSkinPack",
    run: async (packType, createProject, setCurrentStep) => {
      if (packType === PackType.WORLD_SKIN) return null;
      await createProject(PackType.SKIN);
      setCurrentStep(2);
      return AppRoutes.PROJECT.SKIN_PACK;
    },
    shouldDisable: (packType) => packType === PackType.WORLD_SKIN || packType === PackType.MASHUP || packType === PackType.DYNAMIC_WORLD_SKIN,
  },
];

export function stepActionFor(path: string | null): StepAction | undefined {
  const withSlash = path && !path.endsWith("/") ? `${path}/` : path;
  return STEP_ACTIONS.find((action) => action.path === withSlash);
}
