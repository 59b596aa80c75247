import { describe, expect, it } from "vitest";
import { named, project } from "@/tests/store/fixtures";
import type { PackType, Project } from "@/store";
import { runName, TYPE_CHECKS, unfinishedName, writerSteps } from "./run-plan";

const of = (packType: PackType, extra: Partial<Project> = {}) => project({ packType, ...named("Moon"), ...extra });

describe("writerSteps", () => {
  it.each<[PackType, Partial<Project>, [string, string | undefined, string][]]>([
    ["skin", {}, [["skin", "MoonSkins", "skin-pack-error"]]],
    ["world", {}, [["world", undefined, "world-pack-error"]]],
    [
      "world_skin",
      {},
      [
        ["world", undefined, "world-pack-error"],
        ["skin", "MoonWorld", "skin-pack-error"],
      ],
    ],
    [
      "world_texture",
      {},
      [
        ["world", undefined, "world-pack-error"],
        ["texture", "MoonTexture", "world-texture-pack-error"],
      ],
    ],
    ["dynamic_world", {}, [["dynamicWorld", undefined, "dynamic-world-pack-error"]]],
    ["add_on", {}, [["addon", undefined, "addOn-pack-error"]]],
    [
      "dynamic_world_skin",
      {},
      [
        ["dynamicWorld", undefined, "dynamic-world-skin-pack-error"],
        ["skin", "MoonDynamic", "skin-pack-error"],
      ],
    ],
    [
      "dynamic_world_texture",
      {},
      [
        ["dynamicWorld", undefined, "dynamic-world-skin-pack-error"],
        ["texture", "MoonTexture", "dynamic-world-texture-pack-error"],
      ],
    ],
    ["texture", {}, [["texture", "MoonTexture", "texture-pack-error"]]],
    [
      "texture_skin",
      {},
      [
        ["skin", "MoonSkins", "skin-pack-error"],
        ["texture", "MoonTexture", "texture-skin-pack-error"],
      ],
    ],
    [
      "mashup",
      {},
      [
        ["skin", "MoonWorld", "skin-pack-error"],
        ["texture", "MoonWorld", "texture-skin-pack-error"],
        ["world", undefined, "world-pack-error"],
      ],
    ],
    [
      "mashup",
      { worldPack: null },
      [
        ["skin", "MoonDynamic", "skin-pack-error"],
        ["texture", "MoonDynamic", "texture-skin-pack-error"],
        ["dynamicWorld", undefined, "dynamic-world-pack-error"],
      ],
    ],
    ["none", {}, []],
  ])("%s %j", (packType, extra, expected) => {
    expect(writerSteps(of(packType, extra)).map((step) => [step.kind, step.name, step.toastId])).toEqual(expected);
  });

  it("names unnamed packs after the run's fallback, the texture pack after its own", () => {
    const unnamed = project({ packType: "texture_skin", ...named(""), texturePack: { ...named("Moon").texturePack, texts: [] } });
    unnamed.skinPack!.texts = [];
    expect(writerSteps(unnamed).map((step) => step.name)).toEqual(["unfinishedTexture_skinPack", "unfinishedTexturePack"]);
  });
});

describe("run names", () => {
  it.each([
    ["world_skin", "unfinishedWorld_skinPack"],
    ["skin", "unfinishedSkinPack"],
    ["add_on", "unfinishedAdd_onPack"],
  ])("%s falls back to %s", (packType, expected) => {
    expect(unfinishedName(packType)).toBe(expected);
    expect(runName(project({ packType: packType as PackType }))).toBe(expected);
  });

  it("uses the formatted name for the project's type", () => {
    const record = of("world");
    record.worldPack!.world!.texts[0].packName = "moon base world";
    expect(runName(record)).toBe("moonBaseWorld");
  });
});

describe("TYPE_CHECKS", () => {
  it("checks a world_skin project's world only, so 80 skins pass", () => {
    const record = of("world_skin");
    record.worldPack!.world!.texts[0].packDescription = "about";
    record.worldPack!.world!.manifest.header.base_game_version = [1, 21, 0];
    record.skinPack!.skinList = Array.from({ length: 80 }, () => ({ name: "s" }) as never);
    expect(TYPE_CHECKS.world_skin.run(record)).toEqual({ success: true });
  });

  it("answers the first failing check of a combined type", () => {
    const record = of("world_texture");
    expect(TYPE_CHECKS.world_texture.run(record)).toEqual({ success: false, message: "pack.errors.mapPackNeedsDescription", type: "bw.worldPack" });
    record.worldPack!.world!.texts[0].packDescription = "about";
    expect(TYPE_CHECKS.world_texture.run(record)).toEqual({ success: false, message: "pack.errors.mapPackNeedsMinEngineVersion", type: "bw.worldPack" });
    record.worldPack!.world!.manifest.header.base_game_version = [1, 21, 0];
    expect(TYPE_CHECKS.world_texture.run(record)).toEqual({ success: false, message: "pack.errors.resourcePackNeedsVersion" });
  });
});
