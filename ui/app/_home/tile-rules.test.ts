import { describe, expect, it } from "vitest";
import { tileFlags } from "./tile-rules";

type Parts = Parameters<typeof tileFlags>[0];
const ORDER = ["skin", "world", "dynamic_world", "texture", "mashup", "add_on"] as const;
const part = {};

function project(packType: string, parts: Array<"skin" | "world" | "dynamic" | "texture">): Parts {
  return {
    packType: packType as never,
    skinPack: parts.includes("skin") ? (part as never) : null,
    worldPack: parts.includes("world") ? (part as never) : null,
    dynamicWorldPack: parts.includes("dynamic") ? (part as never) : null,
    texturePack: parts.includes("texture") ? (part as never) : null,
  };
}

// For each project, every tile in the order of the page: "a" active, "e" enabled, "d" disabled.
const TABLE: Array<[string, Parts, string]> = [
  ["no project", null, "e e e e e e"],
  ["skin", project("skin", ["skin"]), "a e e e e d"],
  ["world", project("world", ["world"]), "e a d e e d"],
  ["dynamic_world", project("dynamic_world", ["dynamic"]), "e d a e e d"],
  ["texture", project("texture", ["texture"]), "e e e a e d"],
  ["world_skin", project("world_skin", ["skin", "world"]), "a a d e e d"],
  ["dynamic_world_skin", project("dynamic_world_skin", ["skin", "dynamic"]), "a d a e e d"],
  ["texture_skin", project("texture_skin", ["skin", "texture"]), "a e e a e d"],
  ["world_texture", project("world_texture", ["world", "texture"]), "e a d a e d"],
  ["dynamic_world_texture", project("dynamic_world_texture", ["dynamic", "texture"]), "e d a a e d"],
  ["mashup with a world", project("mashup", ["skin", "world", "texture"]), "a a d a a d"],
  ["mashup with a dynamic world", project("mashup", ["skin", "dynamic", "texture"]), "a d a a a d"],
  ["add_on", { packType: "add_on" as never, skinPack: null, worldPack: null, dynamicWorldPack: null, texturePack: null }, "d d d d d a"],
];

describe("tile flags", () => {
  it.each(TABLE)("%s", (_case, open, expected) => {
    const shown = ORDER.map((tile) => {
      const flags = tileFlags(open, tile);
      return flags.isActive ? "a" : flags.canCombine ? "e" : "d";
    });
    expect(shown.join(" ")).toBe(expected);
  });

  it("marks parts of a combination, never the mashup or add-on tiles themselves", () => {
    const mashup = project("mashup", ["skin", "world", "texture"]);
    expect(ORDER.filter((tile) => tileFlags(mashup, tile).isPartOfCombination)).toEqual(["skin", "world", "texture"]);
    expect(ORDER.filter((tile) => tileFlags(project("world_skin", ["skin", "world"]), tile).isPartOfCombination)).toEqual(["skin", "world"]);
    expect(ORDER.filter((tile) => tileFlags(project("skin", ["skin"]), tile).isPartOfCombination)).toEqual([]);
  });
});
