// The packaging run in Debian's Chromium: the real store with its art, import and packaging slices on
// the host stand-in (whose extraction unpacks for real), for every pack type; the work tree it leaves
// is checked file by file, and its JSON files against the community schemas.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { openHarness } from "./harness/harness.mjs";
import { OUT, TYPES } from "./packaging-layouts.mjs";
import { packagingEntry, submissionSchemas } from "./packaging-support.mjs";

let harness;
let page;
let schemas;

before(async () => {
  harness = await openHarness(packagingEntry);
  page = harness.page;
  schemas = await submissionSchemas();
});
after(async () => harness?.close());

const UUID_V1 = /^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

function packageType(packType, options = {}, forced = false) {
  return page.evaluate(
    async ([packType, options, forced]) => {
      await kv.openRun(await kv.completeProject(packType, options));
      return kv.runPackaging(forced);
    },
    [packType, options, forced],
  );
}

describe("every pack type", () => {
  for (const [packType, name, expected] of TYPES) {
    test(`${packType}: the work tree holds the submission, and only it`, async () => {
      const run = await packageType(packType);
      assert.deepEqual(
        run.flags,
        { packaging: false, packagingError: false, packagingRunning: false, outputZipFile: "/Users/tester/Downloads/package.zip" },
        JSON.stringify(run.logs.filter((l) => l.includes("ERROR"))),
      );
      const files = run.paths.filter((p) => !run.paths.some((other) => other.startsWith(`${p}/`)));
      assert.deepEqual([...files].sort(), [...new Set(expected)].sort());
      assert.deepEqual([...new Set(run.paths.map((p) => p.split("/")[0]))].sort(), ["Content", "Marketing Art", "Store Art"]);
      assert.equal(run.packagePack.length, 1);
      assert.deepEqual(run.packagePack[0].excludedFolders, packType.startsWith("dynamic") ? ["db"] : undefined);
      assert.ok(run.toasts.some((t) => t.id === "packaged-successfully" && t.type === "success"));

      const uuids = [];
      for (const [file, content] of Object.entries(run.texts)) {
        if (!file.endsWith(".json")) continue;
        const json = JSON.parse(content);
        assert.equal(content, JSON.stringify(json, null, 4), `${file} is four-space JSON without a final line break`);
        schemas.check(file, json);
        if (file.endsWith("manifest.json")) uuids.push(json.header.uuid, ...json.modules.map((m) => m.uuid));
      }
      assert.equal(new Set(uuids).size, uuids.length, "every manifest uuid is its own");
      for (const uuid of uuids) assert.match(uuid, UUID_V1);
      for (const [file, content] of Object.entries(run.texts)) {
        if (file.endsWith(".lang")) assert.ok(!content.includes("\r") && !content.includes("null"), file);
      }
      assert.ok(name);
    });
  }

  test("none: the run is refused before anything is written", async () => {
    const run = await page.evaluate(async () => {
      await kv.openRun(await kv.completeProject("none"));
      return kv.runPackaging();
    });
    assert.equal(run.flags.packagingError, true);
    assert.deepEqual(run.paths, []);
    assert.ok(run.toasts.some((t) => t.title === "You are not editing a Pack"));
  });
});

describe("what the writers write", () => {
  test("a world: manifests, pack lists, level name and language files as the submission wants them", async () => {
    const run = await packageType("world");
    const t = run.texts;
    const world = JSON.parse(t["Content/world_template/manifest.json"]);
    const bp = JSON.parse(t["Content/world_template/behavior_packs/moon_bp/manifest.json"]);
    const rp = JSON.parse(t["Content/world_template/resource_packs/moon_rp/manifest.json"]);
    assert.deepEqual(JSON.parse(t["Content/world_template/world_behavior_packs.json"]), [{ version: [1, 0, 0], pack_id: bp.header.uuid }]);
    assert.deepEqual(JSON.parse(t["Content/world_template/world_resource_packs.json"]), [{ version: [1, 0, 0], pack_id: rp.header.uuid }]);
    assert.deepEqual(bp.dependencies, [{ uuid: rp.header.uuid, version: [1, 0, 0] }]);
    // Settings without authors replace none: the world's empty metadata stays empty.
    assert.deepEqual(world.metadata, {});
    assert.equal(t["Content/world_template/levelname.txt"], "Moon Base");
    assert.equal(t["Content/world_template/texts/en_US.lang"], "pack.name=Moon Base\npack.description=A base on the moon\n");
    assert.equal(t["Content/world_template/texts/languages.json"], '[\n    "en_US",\n    "fr_FR"\n]');
    assert.deepEqual(run.project.worldPack.world.manifest.header.uuid, world.header.uuid, "the uuids stay in the project");
  });

  test("a skin pack: masked images, skins.json, manifest and language lines that agree", async () => {
    const run = await packageType("skin");
    const skins = JSON.parse(run.texts["Content/skin_pack/skins.json"]);
    assert.equal(skins.serialize_name, "Heroes");
    assert.deepEqual(skins.skins[1], { localization_name: "Archer", geometry: "geometry.humanoid.customSlim", texture: "customSlim_Archer.png", type: "paid" });
    const manifest = JSON.parse(run.texts["Content/skin_pack/manifest.json"]);
    assert.equal(manifest.format_version, 1);
    assert.equal(manifest.header.name, "skinpack.Heroes");
    const lang = run.texts["Content/skin_pack/texts/fr_FR.lang"];
    assert.equal(lang.split("\n")[0], "skinpack.Heroes=Héros");
    for (const entry of skins.skins) assert.ok(lang.includes(`skin.Heroes.${entry.localization_name}=`), entry.localization_name);
    const alpha = await page.evaluate(async () => [
      await kv.alphaAt("Content/skin_pack/custom_Knight.png", 10, 10),
      await kv.alphaAt("Content/skin_pack/custom_Knight.png", 60, 0),
      await kv.alphaAt("Content/skin_pack/custom_Knight.png", 55, 22),
      await kv.alphaAt("Content/skin_pack/customSlim_Archer.png", 55, 22),
    ]);
    assert.deepEqual(alpha, [255, 0, 255, 0]);
    assert.ok(run.project.skinPack.skinList.every((skin) => skin.file_path.startsWith(`${OUT}/Content/skin_pack/`)));
  });

  test("an imported texture pack is written into its own folder, never a second one", async () => {
    const run = await packageType("texture", { importedTexture: true });
    assert.deepEqual([...new Set(run.paths.filter((p) => p.startsWith("Content/resource_packs/")).map((p) => p.split("/")[2]))], ["Crisp_RP"]);
    assert.ok(run.paths.includes("Content/resource_packs/Crisp_RP/textures/blocks/stone.png"));
    assert.equal(run.texts["Content/resource_packs/Crisp_RP/texts/en_US.lang"], "pack.name=Crisp\npack.description=About Crisp");
    assert.equal(JSON.parse(run.texts["Content/resource_packs/Crisp_RP/manifest.json"]).format_version, 2);
  });

  test("an add-on keeps its subpacks and its script module, at its version as it came, beside the new partner dependency", async () => {
    const run = await packageType("add_on");
    const rp = JSON.parse(run.texts["Content/resource_packs/mobs_rp/manifest.json"]);
    const bp = JSON.parse(run.texts["Content/behavior_packs/mobs_bp/manifest.json"]);
    assert.deepEqual(rp.subpacks, [{ folder_name: "low", name: "Low", memory_tier: 0 }]);
    assert.deepEqual(bp.dependencies, [
      { uuid: rp.header.uuid, version: [1, 0, 0] },
      { module_name: "@minecraft/server", version: "1.8.0-beta" },
    ]);
    assert.equal(bp.metadata.product_type, "addon");
  });
});
