import { describe, expect, it } from "vitest";
import { AppRoutes, getSidebarSteps } from "./routes";

const START = [
  ["packType", "/"],
  ["project.art", "/project/art/"],
];
const END = [["project.package", "/project/package/"]];
const SKIN = ["project.skinPack", "/project/skin-pack/"];
const WORLD = ["project.world", "/project/world/"];
const DYNAMIC = ["project.dynamicWorld", "/project/dynamic/"];
const TEXTURE = ["project.texturePack", "/project/texture-pack/"];
const ADDON = ["project.addOn", "/project/addon/"];

const TABLE: Array<[string, string[][]]> = [
  ["skin", [SKIN]],
  ["world", [WORLD]],
  ["dynamic_world", [DYNAMIC]],
  ["texture", [TEXTURE]],
  ["add_on", [ADDON]],
  ["world_skin", [SKIN, WORLD]],
  ["dynamic_world_skin", [SKIN, DYNAMIC]],
  ["texture_skin", [SKIN, TEXTURE]],
  ["world_texture", [WORLD, TEXTURE]],
  ["dynamic_world_texture", [DYNAMIC, TEXTURE]],
  ["mashup", [SKIN, WORLD, TEXTURE]],
];

describe("getSidebarSteps", () => {
  it.each(TABLE)("%s runs from the art step through its editors to the package step", (packType, middle) => {
    const steps = [...START, ...middle, ...END];
    expect(getSidebarSteps(packType)).toEqual({
      title: steps.map(([title]) => title),
      stepsPath: steps.map(([, route]) => route),
    });
  });

  it.each(["none", "", "not-a-type", "toString", null, undefined])("%j has only the pack-type step", (packType) => {
    expect(getSidebarSteps(packType)).toEqual({ title: ["packType"], stepsPath: ["/"] });
  });

  it("gives a mashup six steps", () => {
    expect(getSidebarSteps("mashup").stepsPath).toHaveLength(6);
  });
});

describe("AppRoutes", () => {
  it("ends every project route with a slash", () => {
    expect(AppRoutes.HOME).toBe("/");
    for (const route of Object.values(AppRoutes.PROJECT)) expect(route).toMatch(/^\/project\/[a-z-]+\/$/);
  });
});

describe("the steps of a mashup", () => {
  it.each([
    ["a world", { worldPack: {} }, "/project/world/"],
    ["a dynamic world", { dynamicWorldPack: {} }, "/project/dynamic/"],
    ["no parts known", undefined, "/project/world/"],
  ])("holding %s edit it on %s", (_case, parts, route) => {
    const { stepsPath, title } = getSidebarSteps("mashup", parts);
    expect(stepsPath).toEqual(["/", "/project/art/", "/project/skin-pack/", route, "/project/texture-pack/", "/project/package/"]);
    expect(title[3]).toBe(route === "/project/dynamic/" ? "project.dynamicWorld" : "project.world");
  });
});
