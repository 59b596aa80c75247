import { describe, expect, it } from "vitest";
import { newAddonPack, newWorldPack, type PackPart, type Project } from "@/store";
import { project } from "@/tests/store/fixtures";
import { isIconPickerEnabled, isPartImported, type IconSlot, type PanelKind, versionMessageKey, warnsOnEngineVersion } from "./pack-rules";

const part = (importType: PackPart["importType"], file: object | null): PackPart => ({ ...newWorldPack().world!, importType, file });

describe("a part counts as imported", () => {
  it.each([
    ["from a folder", part("FOLDER", null), true],
    ["from a file still held", part("FILE", {}), true],
    ["from a file no longer held", part("FILE", null), false],
    ["never", part("UNKNOWN", {}), false],
    ["absent", undefined, false],
  ])("%s: %s", (_, candidate, expected) => {
    expect(isPartImported(candidate)).toBe(expected);
  });
});

function worldProject(packType: Project["packType"], { worldUuid = "u", withPacks = true } = {}): Project {
  const worldPack = newWorldPack();
  worldPack.world!.manifest.header.uuid = worldUuid;
  if (withPacks) {
    const { behaviorPack, resourcePack } = newAddonPack();
    worldPack.behaviorPack = behaviorPack;
    worldPack.resourcePack = resourcePack;
  }
  return project({ packType, worldPack });
}

describe("the icon picker is enabled", () => {
  const cases: [string, Project, IconSlot, PanelKind | undefined, boolean][] = [
    ["world icon of a template world", worldProject("world", { worldUuid: "" }), "worldIcon", "WORLD", false],
    ["world icon of an imported world", worldProject("world"), "worldIcon", "WORLD", true],
    ["world icon of a pack without a world", project({ packType: "world", worldPack: {} }), "worldIcon", "WORLD", true],
    ["behaviour-pack icon with an engine version", worldProject("world"), "behaviorPackIcon", "WORLD", true],
    ["behaviour-pack icon without a behaviour pack", worldProject("world", { withPacks: false }), "behaviorPackIcon", "WORLD", false],
    ["resource-pack icon of a world without packs", worldProject("world", { withPacks: false }), "resourcePackIcon", "WORLD", false],
    ["resource-pack icon of a world and skins", worldProject("world_skin", { withPacks: false }), "resourcePackIcon", "WORLD", true],
    ["any icon of an add-on", project({ packType: "add_on" }), "behaviorPackIcon", "ADDON", true],
    ["the texture icon", project({ packType: "texture" }), "textureIcon", undefined, true],
    [
      "world icon of the dynamic world shown",
      project({ packType: "dynamic_world", dynamicWorldPack: worldProject("world", { worldUuid: "" }).worldPack }),
      "worldIcon",
      "DYNAMIC_WORLD",
      false,
    ],
  ];
  it.each(cases)("%s: %s", (_, opened, slot, kind, expected) => {
    expect(isIconPickerEnabled(opened, slot, kind)).toBe(expected);
  });
});

describe("the engine-version warning", () => {
  const options = ["1.21.50", "1.21.40", "1.20.0"];
  it.each([
    ["a listed version", [1, 21, 50], "1.21.50", "pack", false],
    ["two numbers", [1, 20], "1.20", "pack", true],
    ["an unlisted version", [1, 19, 0], "1.19.0", "pack", true],
    ["an empty pack version", [], "", "pack", true],
    ["no pack version", undefined, "", "pack", false],
    ["an empty world version", [], "", "world", false],
    ["a world version being typed", [1, 21, 50], "1.21.", "world", true],
  ] as const)("%s: %s", (_, stored, shown, panel, expected) => {
    expect(warnsOnEngineVersion(stored, shown, options, panel)).toBe(expected);
  });

  it.each([
    ["1.20", "pack.errors.invalidVersion"],
    ["1..0", "pack.errors.invalidVersion"],
    ["1.2.3.4", "pack.errors.invalidVersion"],
    ["1.x.0", "pack.errors.invalidVersion"],
    ["9.9.9", "pack.errors.doesntExistVersionInList"],
    ["1.21.50", "pack.errors.doesntExistVersionInList"],
  ])("a flagged version %j shows %s", (value, key) => {
    expect(versionMessageKey(value)).toBe(key);
  });
});
