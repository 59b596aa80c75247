// What the pack panels and the icon picker derive from the project at each render.
import type { PackPart, Project, WorldPack } from "@/store";

export type PanelKind = "WORLD" | "DYNAMIC_WORLD" | "ADDON";
export type IconSlot = "worldIcon" | "behaviorPackIcon" | "resourcePackIcon" | "textureIcon";

/** A part is editable once its content came in: from a folder, or from a file that is still held. */
export function isPartImported(part: PackPart | null | undefined): boolean {
  if (!part) return false;
  return part.importType === "FOLDER" || (part.importType !== "UNKNOWN" && part.file != null);
}

/** The pack a panel of the kind shows. */
export function shownPack(project: Project, kind: PanelKind | undefined): WorldPack | null {
  if (kind === "ADDON") return project.addonPack;
  if (kind === "DYNAMIC_WORLD") return project.dynamicWorldPack;
  return project.worldPack;
}

/** Whether the icon picker of a slot takes icons. */
export function isIconPickerEnabled(project: Project, slot: IconSlot, kind: PanelKind | undefined): boolean {
  if (kind === "ADDON") return true;
  const pack = shownPack(project, kind);
  switch (slot) {
    case "worldIcon":
      return !pack?.world || pack.world.manifest?.header?.uuid !== "";
    case "behaviorPackIcon":
      return pack?.behaviorPack?.manifest?.header?.min_engine_version !== undefined;
    case "resourcePackIcon":
      if (project.packType !== "world" && project.packType !== "dynamic_world") return true;
      return pack?.resourcePack?.manifest?.header?.min_engine_version !== undefined;
    default:
      return true;
  }
}

/**
 * Whether an engine-version field warns: the world panel once its version holds a number, the
 * pack panels whenever the manifest has one (also empty), and either only while what the field
 * shows is not one of the game versions offered; `versionMessageKey` words the warning.
 */
export function warnsOnEngineVersion(stored: unknown, shown: string, options: readonly string[], panel: "world" | "pack"): boolean {
  const present = panel === "world" ? Array.isArray(stored) && stored.length > 0 : stored !== undefined;
  return present && !options.includes(shown);
}

/** The message key a flagged version field shows for its value. */
export function versionMessageKey(value: string): "pack.errors.invalidVersion" | "pack.errors.doesntExistVersionInList" {
  const parts = value.split(".");
  const wellFormed = parts.length === 3 && parts.every((part) => /^[0-9]/.test(part));
  return wellFormed ? "pack.errors.doesntExistVersionInList" : "pack.errors.invalidVersion";
}
