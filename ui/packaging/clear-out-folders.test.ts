import { afterEach, expect, it } from "vitest";
import { newSkinPack, type Skin } from "@/store/model";
import { art, project } from "@/tests/store/fixtures";
import { removeExportedFiles, withoutExportedArt } from "./clear-out-folders";
import { OUT, testRun, type TestRun } from "./writer-test-support";

let current: TestRun | undefined;
afterEach(() => current?.bridge.uninstall());

const skin = (file_path: string): Skin => ({ name: "s", file_name: "", file_path, url_blob_path: "", price: "paid", model: "default" });

it("removes the art folders and the skin images, and nothing outside the skin folder", async () => {
  const skinPack = newSkinPack();
  skinPack.skinList = [
    skin(`${OUT}/Content/skin_pack/custom_A.png`),
    skin(`${OUT}/Content/skin_pack/../../project.json`),
    skin(`${OUT}/../project.json`),
    skin("/_next/static/media/steve_skin.png"),
  ];
  const record = project({ skinPack });
  current = await testRun(record);
  const fs = current.bridge.fs;
  for (const file of ["Content/skin_pack/custom_A.png", "Content/skin_pack/skins.json", "Marketing Art/a.jpg", "Store Art/b.jpg"]) {
    fs.writeFile(`${OUT}/${file}`, "x");
  }
  await removeExportedFiles(record, current.run.workTree);
  expect(current.tree()).toEqual(["Content", "Content/skin_pack", "Content/skin_pack/skins.json"]);
  const removed = current.bridge.callsTo("plugin:fs|remove").map((call) => (call.args as { path: string }).path);
  expect(removed).toEqual([`${OUT}/Content/skin_pack/custom_A.png`, `${OUT}/Marketing Art/`, `${OUT}/Store Art/`]);
});

it("forgets the exported copies of the art and the custom flags", () => {
  const exported = { ...art("/out/Store Art/x.jpg"), virtual_path: "asset://x" };
  const arts = withoutExportedArt({
    ...project().arts,
    keyArt: exported,
    marketingArts: [exported, { ...art(""), virtual_path: "blob:keep" }],
    worldIcon: { ...art(""), virtual_path: "asset://w" },
    customKeyArt: true,
    customPanorama: true,
  });
  expect(arts.keyArt?.virtual_path).toBe("");
  expect(arts.marketingArts.map((a) => a.virtual_path)).toEqual(["", "blob:keep"]);
  expect(arts.worldIcon?.virtual_path).toBe("");
  expect("customKeyArt" in arts || "customPanorama" in arts).toBe(false);
});
