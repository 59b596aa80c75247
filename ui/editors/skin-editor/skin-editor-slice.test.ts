import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ALEX_SKIN, STEVE_SKIN } from "@/art/skins/default-skins";
import { installFakeBridge } from "@/host/fake-bridge";
import { newSkinPack } from "@/store/model/templates";
import { project as projectRecord, text } from "@/tests/store/fixtures";
import type { Project, Skin } from "@/store/model/types";
import { isPlaceholderSkin } from "./skin-editor-slice";
import { skinsJsonText } from "./skins-json";
import { APP_DATA, projectJsonPath, storeWithSession, type StoreFixture } from "@/tests/store/test-support";

const UUID = "3f2c6d2e-8a41-4c55-9d0e-7b1a2c3d4e5f";
const SKIN_FOLDER = `${APP_DATA}/Projects/${UUID}/out/Content/skin_pack`;

function skin(name: string, changes: Partial<Skin> = {}): Skin {
  return {
    name,
    file_name: `${name}.png`,
    file_path: `${SKIN_FOLDER}/${name}.png`,
    url_blob_path: `blob:skin-${name}`,
    price: "paid",
    model: "default",
    ...changes,
  };
}

/** A skin project of three skins in English and Spanish, and a French text short of translations. */
function skinProject(names = ["Red Knight", "Blue Mage", "Green Elf"]): Project {
  const skinPack = newSkinPack();
  const translations = () => names.map((name) => ({ key: name.replace(/ /g, "_"), value: name }));
  skinPack.texts = [
    { ...text("en_US.lang", "my cool pack"), translations: translations() },
    { ...text("es_ES.lang", "my cool pack"), translations: translations() },
    { ...text("fr_FR.lang", "my cool pack"), translations: translations().slice(0, 1) },
  ];
  skinPack.skinList = names.map((name) => skin(name));
  skinPack.skinResolution = "64x64";
  return projectRecord({ packType: "skin", skinPack });
}

let fixture: StoreFixture;
const state = () => fixture.store.getState();
const skinPack = () => state().project!.skinPack!;
const keys = () => skinPack().texts.map((t) => t.translations.map((entry) => entry.key));
const skinsJson = () => JSON.parse(fixture.bridge.fs.readText(`${SKIN_FOLDER}/skins.json`));

beforeEach(async () => {
  fixture = await storeWithSession();
  const project = skinProject();
  for (const listed of project.skinPack!.skinList) fixture.bridge.fs.writeFile(listed.file_path, "png");
  state().setProject(project);
});
afterEach(() => {
  fixture.bridge.uninstall();
  toast.dismiss();
});

describe("the current skin", () => {
  it("starts as the built-in Steve and returns to it when the session is reset", () => {
    expect(state().skin).toBe(STEVE_SKIN);
    state().updateSkin(skinPack().skinList[1]);
    state().setEditingSkin(skinPack().skinList[1]);
    state().resetSession();
    expect([state().skin, state().editingSkin, state().options]).toEqual([STEVE_SKIN, null, { model: "slim", pixelRatio: "match-device", background: "#17181C" }]);
    expect(state().skin).toBe(STEVE_SKIN);
  });

  it("is written into the list with its translation in every language long enough", () => {
    const renamed = { ...skinPack().skinList[0], name: "  Dark Knight " };
    state().updateSkin(renamed);
    expect(state().skin).toBe(renamed);
    expect(skinPack().skinList[0]).toBe(renamed);
    expect(skinPack().texts.map((t) => t.translations[0])).toEqual(Array(3).fill({ key: "Dark_Knight", value: "Dark Knight" }));

    const third = { ...skinPack().skinList[2], model: "slim" as const };
    state().updateSkin(third);
    expect(keys()).toEqual([["Dark_Knight", "Blue_Mage", "Green_Elf"], ["Dark_Knight", "Blue_Mage", "Green_Elf"], ["Dark_Knight"]]);
    expect(skinPack().skinList.map((s) => s.model)).toEqual(["default", "default", "slim"]);
  });

  it("as a placeholder changes only the current skin", () => {
    const before = skinPack();
    state().updateSkin(ALEX_SKIN);
    expect(state().skin).toBe(ALEX_SKIN);
    expect(skinPack().skinList).toEqual(before.skinList);
    expect(skinPack().texts).toEqual(before.texts);
  });

  it("does not change without a skin pack", () => {
    state().setProject(projectRecord({ packType: "world" }));
    state().updateSkin(skin("Lost"));
    expect(state().skin).toBe(STEVE_SKIN);
  });

  it.each([
    ["Steve", STEVE_SKIN, true],
    ["Alex", ALEX_SKIN, true],
    ["a copy of Steve", { ...STEVE_SKIN }, true],
    ["a skin of the list", skin("Red Knight"), false],
    ["a skin without an image address", skin("Bare", { url_blob_path: "" }), false],
  ])("%s is a placeholder: %s", (_, candidate, expected) => {
    expect(isPlaceholderSkin(candidate)).toBe(expected);
  });
});

describe("deleting a skin", () => {
  it("removes the current one with its image, translations and skins.json entry; the first left becomes current", async () => {
    const [first, middle] = skinPack().skinList;
    state().updateSkin(middle);
    await state().updateSkinFile(middle, true);
    expect(skinPack().skinList.map((s) => s.name)).toEqual(["Red Knight", "Green Elf"]);
    expect(keys()).toEqual([["Red_Knight", "Green_Elf"], ["Red_Knight", "Green_Elf"], ["Red_Knight"]]);
    expect(fixture.bridge.fs.exists(middle.file_path)).toBe(false);
    expect(skinsJson().skins.map((entry: { localization_name: string }) => entry.localization_name)).toEqual(["Red_Knight", "Green_Elf"]);
    expect(state().skin).toBe(first);
    // The project file is written by a save the deletion starts without waiting for it.
    await vi.waitFor(() => expect(JSON.parse(fixture.bridge.fs.readText(projectJsonPath(UUID))).skinPack.skinList).toHaveLength(2));
  });

  it("keeps the current skin when another is deleted", async () => {
    const [first, , last] = skinPack().skinList;
    state().updateSkin(last);
    await state().updateSkinFile(first, true);
    expect(state().skin).toBe(last);
    expect(skinPack().skinList.map((s) => s.name)).toEqual(["Blue Mage", "Green Elf"]);
  });

  it("of the last skin empties the list, clears the resolution and shows Steve", async () => {
    state().setProject(skinProject(["Solo"]));
    fixture.bridge.fs.writeFile(`${SKIN_FOLDER}/Solo.png`, "png");
    const solo = skinPack().skinList[0];
    state().updateSkin(solo);
    await state().updateSkinFile(solo, true);
    expect([skinPack().skinList, skinPack().skinResolution, state().skin]).toEqual([[], null, STEVE_SKIN]);
    expect(state().skin).toBe(STEVE_SKIN);
    expect(skinsJson().skins).toEqual([]);
  });

  it("with an empty list brings back the Steve placeholder itself", async () => {
    state().setProject(skinProject([]));
    state().updateSkin(ALEX_SKIN);
    await state().updateSkinFile(ALEX_SKIN, true);
    expect(state().skin).toBe(STEVE_SKIN);
    expect(skinPack().skinResolution).toBeNull();
  });

  it("never removes a file outside the skin folder", async () => {
    const outside = `${APP_DATA}/settings.json`;
    fixture.bridge.fs.writeFile(outside, "{}");
    const project = skinProject();
    project.skinPack!.skinList[0].file_path = `${SKIN_FOLDER}/../../../../../settings.json`;
    project.skinPack!.skinList[1].file_path = outside;
    state().setProject(project);
    await state().updateSkinFile(skinPack().skinList[0], true);
    await state().updateSkinFile(skinPack().skinList[0], true);
    expect(skinPack().skinList.map((s) => s.name)).toEqual(["Green Elf"]);
    expect(fixture.bridge.fs.exists(outside)).toBe(true);
  });

  it("removes an imported skin's image recorded relative to the project", async () => {
    const project = skinProject(["Imported"]);
    project.skinPack!.skinList[0].file_path = "out/Content/skin_pack/custom_Imported.png";
    fixture.bridge.fs.writeFile(`${SKIN_FOLDER}/custom_Imported.png`, "png");
    state().setProject(project);
    await state().updateSkinFile(skinPack().skinList[0], true);
    expect(fixture.bridge.fs.exists(`${SKIN_FOLDER}/custom_Imported.png`)).toBe(false);
  });

  it("does nothing without the delete flag or outside the host window", async () => {
    await state().updateSkinFile(skinPack().skinList[0], false);
    fixture.bridge.uninstall();
    await state().updateSkinFile(skinPack().skinList[0], true);
    fixture = { ...fixture, bridge: installFakeBridge() };
    expect(skinPack().skinList).toHaveLength(3);
  });

  it("goes on when skins.json cannot be written, and says so", async () => {
    fixture.bridge.fail("plugin:fs|write_text_file", "disk full", 1);
    const middle = skinPack().skinList[1];
    await state().updateSkinFile(middle, true);
    expect(skinPack().skinList).toHaveLength(2);
    expect(toast.getToasts()).toContainEqual(expect.objectContaining({ id: "dynamic-world-texture-pack-error", title: "pack.errors.saveSkinsJsonFailed" }));
    expect(state().outputLogs.some((log) => log.message.includes("disk full"))).toBe(true);
  });
});

describe("skins.json", () => {
  it("is written byte for byte in list order after a refresh", async () => {
    const project = skinProject(["Red Knight", "Blue Mage"]);
    project.skinPack!.skinList[0] = skin("Red Knight", { model: "slim", price: "free" });
    state().setProject(project);
    await state().refreshSkinsJson();
    expect(fixture.bridge.fs.readText(`${SKIN_FOLDER}/skins.json`)).toBe(
      [
        "{",
        '    "skins": [',
        "        {",
        '            "localization_name": "Red_Knight",',
        '            "geometry": "geometry.humanoid.customSlim",',
        '            "texture": "customSlim_Red_Knight.png",',
        '            "type": "free"',
        "        },",
        "        {",
        '            "localization_name": "Blue_Mage",',
        '            "geometry": "geometry.humanoid.custom",',
        '            "texture": "custom_Blue_Mage.png",',
        '            "type": "paid"',
        "        }",
        "    ],",
        '    "serialize_name": "myCoolPack",',
        '    "localization_name": "myCoolPack"',
        "}",
      ].join("\n"),
    );
  });

  it.each([
    ["my cool pack", "myCoolPack"],
    ["My Cool PACK!", "MyCoolPack"],
    ["Über pack", "berPack"],
    ["", ""],
  ])("names the pack %j as %j", async (name, expected) => {
    const project = skinProject([]);
    for (const t of project.skinPack!.texts) t.packName = name;
    state().setProject(project);
    fixture.bridge.fs.mkdir(SKIN_FOLDER);
    await state().refreshSkinsJson();
    expect(skinsJson()).toEqual({ skins: [], serialize_name: expected, localization_name: expected });
  });

  it("leaves the names out when the project has no name at all", () => {
    expect(skinsJsonText([], undefined)).toBe('{\n    "skins": []\n}');
  });
});
