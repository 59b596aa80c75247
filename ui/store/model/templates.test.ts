import { describe, expect, it } from "vitest";
import {
  DEFAULT_ADDON_PACK,
  DEFAULT_DYNAMIC_WORLD_PACK,
  DEFAULT_SKIN_PACK,
  DEFAULT_TEXTURE_PACK,
  DEFAULT_WORLD_PACK,
  newAddonPack,
  newDynamicWorldPack,
  newSkinPack,
  newTexturePack,
  newWorldPack,
} from "./templates";

describe("templates", () => {
  it.each([
    ["skin pack", DEFAULT_SKIN_PACK, newSkinPack],
    ["world", DEFAULT_WORLD_PACK, newWorldPack],
    ["dynamic world", DEFAULT_DYNAMIC_WORLD_PACK, newDynamicWorldPack],
    ["texture pack", DEFAULT_TEXTURE_PACK, newTexturePack],
    ["add-on", DEFAULT_ADDON_PACK, newAddonPack],
  ] as const)("a new %s is an equal copy that shares nothing with its template", (_name, template, make) => {
    const first = make() as unknown as Record<string, unknown>;
    expect(first).toEqual(template);
    const serialised = JSON.stringify(template);
    // Change every nested record and list of the copy.
    const scribble = (value: unknown): void => {
      if (Array.isArray(value)) value.push("x");
      else if (value && typeof value === "object") {
        for (const member of Object.values(value)) scribble(member);
        (value as Record<string, unknown>).scribbled = true;
      }
    };
    scribble(first);
    expect(JSON.stringify(template)).toBe(serialised);
    expect(make()).toEqual(template);
  });

  it("keeps the members in their order", () => {
    expect(Object.keys(DEFAULT_DYNAMIC_WORLD_PACK.world!.manifest.header)).toEqual([
      "name",
      "description",
      "version",
      "uuid",
      "lock_template_options",
      "base_game_version",
      "allow_random_seed",
    ]);
    expect(Object.keys(DEFAULT_TEXTURE_PACK.manifest.header)).toEqual(["description", "name", "uuid", "version", "min_engine_version"]);
    expect(JSON.stringify(DEFAULT_SKIN_PACK)).toBe(
      '{"manifest":{"format_version":2,"header":{"name":"pack.name","uuid":"","version":[1,0,0]},' +
        '"modules":[{"type":"skin_pack","uuid":"","version":[1,0,0]}],"metadata":{}},"skinList":[],' +
        '"skinsJSON":{"skins":[],"serialize_name":"","localization_name":""},"skinResolution":null,' +
        '"texts":[{"packTextLanguage":"en_US.lang","packName":"","packDescription":"","translations":[]}],' +
        '"defaultLangIndex":0,"importType":"UNKNOWN"}',
    );
    expect(DEFAULT_ADDON_PACK.behaviorPack!.manifest.modules[0].type).toBe("data");
    expect(DEFAULT_ADDON_PACK.resourcePack!.manifest.modules[0].type).toBe("resources");
    expect(DEFAULT_ADDON_PACK.behaviorPack!.manifest.metadata).toEqual({ product_type: "addon" });
  });

  it("refuses changes made to a template itself", () => {
    expect(() => {
      (DEFAULT_WORLD_PACK.world!.texts[0] as { packName: string }).packName = "changed";
    }).toThrow(TypeError);
  });
});
