import { describe, expect, it } from "vitest";
import { text } from "@/tests/store/fixtures";
import { languageFileName, languagesJson, packLanguageText, skinLanguageText, textureLanguageText } from "./language-file";

describe("languageFileName", () => {
  it.each([
    ["en_US", "en_US.lang"],
    ["en_US.lang", "en_US.lang"],
    ["texts/fr_FR.lang", "fr_FR.lang"],
    ["..\\..\\evil", "evil.lang"],
    ["../../", null],
    ["", null],
    ["..", null],
  ])("%j → %j", (language, expected) => {
    expect(languageFileName(language)).toBe(expected);
  });
});

describe("language file texts", () => {
  const sample = { ...text("en_US.lang", "  My Pack ", " Best pack "), translations: [{ key: " item.sword ", value: " Sword " }] };

  it("writes name, description and translations trimmed, each line ended", () => {
    expect(packLanguageText(sample)).toBe("pack.name=My Pack\npack.description=Best pack\nitem.sword=Sword\n");
  });

  it("writes a texture pack's name and description, then every line it brought, without a final line break", () => {
    expect(textureLanguageText(sample)).toBe("pack.name=My Pack\npack.description=Best pack\nitem.sword=Sword");
    expect(textureLanguageText(text("en_US.lang", "Plain", "No lines"))).toBe("pack.name=Plain\npack.description=No lines");
  });

  it("writes a skin pack's name line and one line per skin, no description", () => {
    const lines = [{ localizationName: "Hero", value: " Hero Knight " }];
    expect(skinLanguageText("MyPack", sample, lines)).toBe("skinpack.MyPack=My Pack\nskin.MyPack.Hero=Hero Knight\n");
  });

  it("keeps the skin pack's own further lines, such as its author, under the pack's new key", () => {
    const imported = {
      ...text("en_US.lang", "Tutorial"),
      translations: [
        { key: "skin.Sample.skin_example", value: "Sample Skin" },
        { key: "skinpack.Sample.by", value: "YourNameHere" },
      ],
    };
    expect(skinLanguageText("Tutorial", imported, [{ localizationName: "Sample_Skin", value: "Sample Skin" }])).toBe(
      "skinpack.Tutorial=Tutorial\nskinpack.Tutorial.by=YourNameHere\nskin.Tutorial.Sample_Skin=Sample Skin\n",
    );
  });

  it("lists the language names in file order, four-space JSON without a final line break", () => {
    expect(languagesJson(["en_US.lang", "fr_FR.lang"])).toBe('[\n    "en_US",\n    "fr_FR"\n]');
  });
});
