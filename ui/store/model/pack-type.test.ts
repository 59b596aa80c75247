import { describe, expect, it } from "vitest";
import { getPackTypeFromAnalysis, getProjectPropsByPacks, isDynamicPack } from "./pack-type";

// S skin, W world, T texture, D dynamic world.
const PARTS_TABLE: Array<[string, string]> = [
  ["", "none"],
  ["S", "skin"],
  ["W", "world"],
  ["T", "texture"],
  ["D", "dynamic_world"],
  ["SW", "world_skin"],
  ["ST", "texture_skin"],
  ["SD", "dynamic_world_skin"],
  ["WT", "world_texture"],
  ["WD", "none"],
  ["TD", "dynamic_world_texture"],
  ["SWT", "mashup"],
  ["SWD", "none"],
  ["STD", "mashup"],
  ["WTD", "none"],
  ["SWTD", "mashup"],
];

describe("getProjectPropsByPacks", () => {
  it.each(PARTS_TABLE)("parts %j compose to %s", (parts, expected) => {
    const part = (letter: string) => (parts.includes(letter) ? {} : null);
    expect(getProjectPropsByPacks(part("S"), part("W"), part("T"), part("D"))).toEqual({ packType: expected });
  });

  it("counts a part as present only when it is not null", () => {
    expect(getProjectPropsByPacks(undefined, null, null, null).packType).toBe("none");
  });
});

const ANALYSIS_TABLE: Array<[string, string]> = [
  ["", "none"],
  ["S", "skin"],
  ["W", "world"],
  ["T", "texture"],
  ["D", "dynamic_world"],
  ["SW", "world_skin"],
  ["ST", "texture_skin"],
  ["SD", "dynamic_world_skin"],
  // A texture pack beside a world or a dynamic world keeps both parts.
  ["WT", "world_texture"],
  ["WD", "dynamic_world"],
  ["TD", "dynamic_world_texture"],
  ["SWT", "mashup"],
  ["SWD", "dynamic_world_skin"],
  // Skins, a texture pack and a dynamic world keep all three parts.
  ["STD", "mashup"],
  ["WTD", "dynamic_world_texture"],
  ["SWTD", "mashup"],
];

function analysis(flags: string, isAddonPack = false) {
  return {
    isAddonPack,
    isSkinPack: flags.includes("S"),
    isWorldPack: flags.includes("W"),
    isTexturePack: flags.includes("T"),
    isDynamicWorldPack: flags.includes("D"),
  };
}

describe("getPackTypeFromAnalysis", () => {
  it.each(ANALYSIS_TABLE)("flags %j give %s", (flags, expected) => {
    expect(getPackTypeFromAnalysis(analysis(flags))).toBe(expected);
  });

  it.each(ANALYSIS_TABLE.map(([flags]) => flags))("an add-on with flags %j is an add-on", (flags) => {
    expect(getPackTypeFromAnalysis(analysis(flags, true))).toBe("add_on");
  });

  it("gives none without an analysis", () => {
    expect(getPackTypeFromAnalysis(null)).toBe("none");
    expect(getPackTypeFromAnalysis(undefined)).toBe("none");
  });
});

describe("isDynamicPack", () => {
  it.each([
    ["dynamic_world", true],
    ["dynamic_world_skin", true],
    ["dynamic_world_texture", true],
    ["mashup", false],
    ["world", false],
    ["none", false],
  ])("%s → %s", (packType, expected) => {
    expect(isDynamicPack(packType)).toBe(expected);
  });
});
