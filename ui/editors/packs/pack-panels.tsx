"use client";

import { modalTypeMapBehavior, modalTypeMapResource, type Project } from "@/store";
import { PartPanel, type PanelProps, type PartPanelConfig } from "./part-panel";

/** Behaviour and resource packs come in with an add-on's import, or with a world's. */
const packImportKind = (project: Project) => (project.addonPack ? "ADDON" : "WORLD");

const WORLD: PartPanelConfig = {
  member: "world",
  title: "bw.worldPack",
  nameLabel: "bw.packName",
  engineMember: "base_game_version",
  iconSlot: "worldIcon",
  isDefault: true,
  textTarget: (kind) => (kind === "DYNAMIC_WORLD" ? "DYNAMIC_WORLD" : "WORLD"),
  resetKind: (kind) => (kind === "DYNAMIC_WORLD" ? "DYNAMIC_WORLD" : "WORLD"),
  importKind: () => "WORLD",
  showsPlaceholder: (_, imported) => imported,
  takesVersion: (header) => header.version !== undefined,
};

const BEHAVIOR_PACK: PartPanelConfig = {
  member: "behaviorPack",
  title: "bw.bp",
  nameLabel: "pack.world.bpName",
  engineMember: "min_engine_version",
  iconSlot: "behaviorPackIcon",
  textTarget: (kind) => modalTypeMapBehavior[kind],
  resetKind: () => "BEHAVIOR_PACK",
  importKind: packImportKind,
  showsPlaceholder: (project) => project.arts.behaviorPackIcon != null,
  takesVersion: () => true,
};

const RESOURCE_PACK: PartPanelConfig = {
  member: "resourcePack",
  title: "bw.rp",
  nameLabel: "pack.world.rpName",
  engineMember: "min_engine_version",
  iconSlot: "resourcePackIcon",
  textTarget: (kind) => modalTypeMapResource[kind],
  resetKind: () => "RESOURCE_PACK",
  importKind: packImportKind,
  showsPlaceholder: (_, imported) => imported,
  takesVersion: (header) => header.version !== undefined,
};

export function WorldPackPanel(props: PanelProps) {
  return <PartPanel config={WORLD} {...props} />;
}

export function BehaviorPackPanel(props: PanelProps) {
  return <PartPanel config={BEHAVIOR_PACK} {...props} />;
}

export function ResourcePackPanel(props: PanelProps) {
  return <PartPanel config={RESOURCE_PACK} {...props} />;
}
