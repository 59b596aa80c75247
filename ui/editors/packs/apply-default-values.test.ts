import { describe, expect, it } from "vitest";
import { newWorldPack, type PackPart, type Project, type WorldPack } from "@/store";
import { project } from "@/tests/store/fixtures";
import { applyDefaultValues, latestGameVersion, withRenewedEngineVersions } from "./apply-default-values";

const LATEST = [1, 21, 50];

function pack(): PackPart {
  const part = newWorldPack().world!;
  part.manifest.header.uuid = "c0ffee00-0000-4000-8000-000000000001";
  delete part.manifest.header.base_game_version;
  return part;
}

function worldProject(base: unknown, engine: unknown, withWorld = true): Project {
  const worldPack: WorldPack = { resourcePack: pack(), behaviorPack: pack() };
  worldPack.resourcePack!.manifest.header.min_engine_version = engine as number[];
  worldPack.behaviorPack!.manifest.header.min_engine_version = engine as number[];
  if (withWorld) {
    worldPack.world = pack();
    worldPack.world.manifest.header.base_game_version = base as number[];
  }
  return project({ packType: "world", worldPack });
}

describe("applyDefaultValues", () => {
  it.each([
    ["1.16.0", [1, 16, 0], LATEST],
    ["1.13.0", [1, 13, 0], LATEST],
    ["1.0.0", [1, 0, 0], LATEST],
    ["1.16.0.1", [1, 16, 0, 1], LATEST],
    ["1.16.100", [1, 16, 100], [1, 16, 100]],
    ["1.17.0", [1, 17, 0], [1, 17, 0]],
    ["1.16", [1, 16], [1, 16]],
    ["2.16.0", [2, 16, 0], [2, 16, 0]],
    ["text", "1.16.0", "1.16.0"],
    ["empty", [], []],
  ])("an engine version of %s becomes %j", (_, version, expected) => {
    const opened = worldProject(version, version);
    const before = structuredClone(opened);
    const members = applyDefaultValues(opened, LATEST);
    const { world, resourcePack, behaviorPack } = members;
    expect([world, resourcePack, behaviorPack].map((part) => part!.manifest.header.base_game_version ?? part!.manifest.header.min_engine_version)).toEqual([
      expected,
      expected,
      expected,
    ]);
    expect(members).toEqual({ world, resourcePack, behaviorPack });
    expect(opened, "the opened project is never changed in place").toEqual(before);
    const renewed = expected === LATEST;
    expect(members.world === opened.worldPack!.world, "a part keeps its record unless it is renewed").toBe(!renewed);
  });

  it("gives each manifest its own copy of the latest version", () => {
    const opened = worldProject([1, 16, 0], [1, 13, 0]);
    const { world, resourcePack } = applyDefaultValues(opened, LATEST);
    expect(world!.manifest.header.base_game_version).not.toBe(resourcePack!.manifest.header.min_engine_version);
  });

  it("without a latest version changes nothing", () => {
    const opened = worldProject([1, 16, 0], [1, 13, 0]);
    expect(applyDefaultValues(opened, undefined)).toEqual({});
    expect(opened.worldPack!.world!.manifest.header.base_game_version).toEqual([1, 16, 0]);
  });

  it("gives a pack without a world a placeholder world and leaves its packs alone", () => {
    const opened = worldProject(undefined, [1, 13, 0], false);
    const members = applyDefaultValues(opened, LATEST);
    expect(Object.keys(members)).toEqual(["world"]);
    expect(members.world).toMatchObject({ importType: "UNKNOWN", file: null, filePath: "", defaultLangIndex: 0 });
    expect(members.world!.texts).toEqual([{ packTextLanguage: "en_US.lang", packName: "", packDescription: "", translations: [] }]);
    expect(members.world!.manifest).toEqual({
      format_version: 2,
      header: { name: "pack.name", description: "pack.description", version: [1, 0, 0], uuid: "", lock_template_options: true, base_game_version: LATEST },
      modules: [{ type: "world_template", uuid: "", version: [1, 0, 0] }],
      metadata: {},
    });
    expect(opened.worldPack!.resourcePack!.manifest.header.min_engine_version).toEqual([1, 13, 0]);
  });

  it("takes the dynamic world pack when the project has no world pack", () => {
    const opened = worldProject([1, 16, 0], [1, 16, 0]);
    const dynamic = project({ packType: "dynamic_world", dynamicWorldPack: opened.worldPack });
    expect(applyDefaultValues(dynamic, LATEST).world!.manifest.header.base_game_version).toEqual(LATEST);
    expect(dynamic.dynamicWorldPack!.world!.manifest.header.base_game_version).toEqual([1, 16, 0]);
  });
});

describe("withRenewedEngineVersions", () => {
  it("renews in a new project record and leaves the one it was given as it was", () => {
    const opened = worldProject([1, 16, 0], [1, 13, 0]);
    const before = structuredClone(opened);
    const renewed = withRenewedEngineVersions(opened, LATEST);
    expect(opened).toEqual(before);
    expect(renewed.worldPack!.world!.manifest.header.base_game_version).toEqual(LATEST);
    expect(renewed.worldPack!.resourcePack!.manifest.header.min_engine_version).toEqual(LATEST);
    expect(renewed.worldPack!.world!.texts).toBe(opened.worldPack!.world!.texts);
  });

  it.each([
    ["nothing is outdated", worldProject([1, 21, 0], [1, 20, 0]), LATEST],
    ["there is no latest version", worldProject([1, 16, 0], [1, 16, 0]), undefined],
    ["the pack has no world", worldProject(undefined, [1, 16, 0], false), LATEST],
  ])("is the same project when %s", (_, opened, latest) => {
    expect(withRenewedEngineVersions(opened, latest)).toBe(opened);
  });
});

describe("the latest game version", () => {
  it.each([
    [
      [{ value: "1.21.50" }, { value: "1.21.40" }],
      [1, 21, 50],
    ],
    [[{ value: "1.21" }], [1, 21]],
    [[], undefined],
  ])("of %j is %j", (versions, expected) => {
    expect(latestGameVersion(versions)).toEqual(expected);
  });
});
