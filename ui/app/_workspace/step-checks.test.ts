import { describe, expect, it } from "vitest";
import { newAddonPack, newDynamicWorldPack, newSkinPack, newTexturePack, newWorldPack } from "@/store";
import type { Project } from "@/store";
import { art, noArts, project, text } from "@/tests/store/fixtures";
import { runStepChecks } from "./step-checks";

const five = () => [1, 2, 3, 4, 5].map((i) => art(`a${i}.jpg`));
const completeArts = () => ({ ...noArts(), keyArt: art("k"), partnerArt: art("p"), panorama: art("n"), packIcon: art("i"), marketingArts: five(), storeArts: five() });

function worldOf<T extends ReturnType<typeof newWorldPack>>(pack: T): T {
  pack.world!.texts = [text("en_US.lang", "Moon", "A moon base")];
  pack.world!.manifest.header.base_game_version = [1, 21, 0];
  return pack;
}

function skinsOf(count: number) {
  const pack = newSkinPack();
  pack.texts = [text("en_US.lang", "Heroes")];
  pack.skinList = Array.from({ length: count }, (_, i) => ({
    name: `Hero ${i}`,
    file_name: `h${i}.png`,
    file_path: "",
    url_blob_path: "",
    price: "paid" as const,
    model: "default" as const,
  }));
  return pack;
}

function textures() {
  const pack = newTexturePack();
  pack.texts = [text("en_US.lang", "Crisp")];
  pack.manifest.header.version = [1, 0, 0];
  return pack;
}

function addon() {
  const pack = newAddonPack();
  for (const part of [pack.behaviorPack!, pack.resourcePack!]) {
    part.texts = [text("en_US.lang", "Mobs", "New mobs")];
    part.manifest.header.version = [1, 0, 0];
    part.manifest.header.min_engine_version = [1, 21, 0];
  }
  return pack;
}

const ALL_FAILING = {
  "project.art": false,
  "project.skinPack": false,
  "project.world": false,
  "project.dynamicWorld": false,
  "project.texturePack": false,
  "project.addOn": false,
  "project.package": false,
};

describe("runStepChecks", () => {
  it("fails every step without a project", () => {
    expect(runStepChecks(null)).toEqual(ALL_FAILING);
  });

  it.each<[string, Partial<Project>, Partial<typeof ALL_FAILING>]>([
    ["complete art of a world", { packType: "world", arts: completeArts() }, { "project.art": true }],
    ["art without its lists, which count as empty", { packType: "texture", arts: { ...completeArts(), marketingArts: undefined as never, storeArts: undefined as never } }, {}],
    ["a world in the world slot", { packType: "world", worldPack: worldOf(newWorldPack()) }, { "project.world": true }],
    ["a world without its base game version", { packType: "world", worldPack: { world: { ...worldOf(newWorldPack()).world!, manifest: newWorldPack().world!.manifest } } }, {}],
    ["a dynamic world, checked on its own slot", { packType: "dynamic_world", dynamicWorldPack: worldOf(newDynamicWorldPack()) }, { "project.dynamicWorld": true }],
    ["three skins of a mashup, which needs fewer than a skin pack", { packType: "mashup", skinPack: skinsOf(3) }, { "project.skinPack": true }],
    ["three skins of a skin pack", { packType: "skin", skinPack: skinsOf(3) }, {}],
    ["an add-on with both packs named", { packType: "add_on", addonPack: addon() }, { "project.addOn": true }],
    ["a named texture pack", { packType: "texture", texturePack: textures() }, { "project.texturePack": true }],
  ])("%s", (_, parts, passing) => {
    expect(runStepChecks(project(parts))).toEqual({ ...ALL_FAILING, ...passing });
  });
});
