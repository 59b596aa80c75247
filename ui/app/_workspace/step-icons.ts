import { Combine, Earth, Images, Palette, Puzzle, Shirt, type LucideIcon } from "lucide-react";

/** The icon of each step button, by the step's title key. */
export const STEP_ICONS: Record<string, LucideIcon> = {
  "project.art": Images,
  "project.world": Earth,
  "project.dynamicWorld": Puzzle,
  "project.skinPack": Shirt,
  "project.texturePack": Palette,
  "project.addOn": Puzzle,
  "project.package": Combine,
};
