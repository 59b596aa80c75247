import { describe, expect, it } from "vitest";
import { formatLocalizationSkinName, formatSkinFilePath, skinFileNames } from "./skin-naming";

describe("formatSkinFilePath", () => {
  it.each([
    ["Cool Guy!", "default", "custom_Cool_Guy.png"],
    ["Cool Guy!", "slim", "customSlim_Cool_Guy.png"],
    ["  Ana  ", "default", "custom_Ana.png"],
    ["custom_Alex", "slim", "custom_Alex.png"],
    ["customSlim_Zoe.png", "default", "customSlim_Zoe.png"],
    ["../../../etc/passwd", "default", "custom_......etcpasswd.png"],
    ["..\\..\\evil", "slim", "customSlim_....evil.png"],
    ["../custom_x", "default", "custom_x.png"],
    ["custom_../../x", "default", "custom_....x.png"],
    ["..", "default", "custom_...png"],
  ])("%j (%s) → %s", (name, model, expected) => {
    const file = formatSkinFilePath(name, model);
    expect(file).toBe(expected);
    expect(file).not.toMatch(/[\\/]/);
    expect(file.endsWith(".png")).toBe(true);
  });
});

describe("formatLocalizationSkinName", () => {
  it.each([
    ["Cool Guy!", "Cool_Guy"],
    ["custom_Alex", "Alex"],
    ["customSlim_Zoe", "Zoe"],
    ["  Dr. Who  ", "Dr._Who"],
  ])("%j → %s", (name, expected) => {
    expect(formatLocalizationSkinName(name)).toBe(expected);
  });
});

describe("skinFileNames", () => {
  it("numbers the skins whose names clean to the same file or key", () => {
    const names = skinFileNames([
      { name: "Cool Guy", model: "default" },
      { name: "Cool Guy!", model: "default" },
      { name: "cool guy", model: "default" },
      { name: "Cool Guy", model: "slim" },
      { name: "Other", model: "slim" },
    ]);
    expect(names).toEqual([
      { texture: "custom_Cool_Guy.png", localizationName: "Cool_Guy" },
      { texture: "custom_Cool_Guy_2.png", localizationName: "Cool_Guy_2" },
      { texture: "custom_cool_guy_3.png", localizationName: "cool_guy_3" },
      { texture: "customSlim_Cool_Guy_4.png", localizationName: "Cool_Guy_4" },
      { texture: "customSlim_Other.png", localizationName: "Other" },
    ]);
  });

  it("gives a skin whose name has no usable character a key all the same", () => {
    expect(skinFileNames([{ name: "!!!", model: "default" }])).toEqual([{ texture: "custom_.png", localizationName: "skin" }]);
  });
});
