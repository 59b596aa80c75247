// Imports through the dialog of the real window: every generated layout and every real sample gives its
// project and work tree on disk; a broken archive shows its error and leaves the dialog usable.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import { pickSourceInChooser } from "./chooser.mjs";
import { repoRoot } from "./driver.mjs";
import { clickButton, waitForText } from "./import-dialog.mjs";
import { loadImportFixtures, writeSource } from "./import-fixtures.mjs";
import { importWindow } from "./import-window.mjs";
import { saveScreenshot } from "./screenshots.mjs";
import { waitFor } from "../../ui/tests/support/wait-for.mjs";

const SAMPLES = path.resolve(repoRoot, "../shared/fixtures");
const HAVE_SAMPLES = existsSync(SAMPLES);

const fixtures = await loadImportFixtures();
const importer = importWindow("import-sources");
const { sources, projectFolders, chooseSource, importSource } = importer;

const nameOf = (part) => (part ? (part.texts[part.defaultLangIndex]?.packName ?? "") : undefined);

function partNames(record) {
  const found = {
    world: nameOf(record.worldPack?.world),
    dynamicWorld: nameOf(record.dynamicWorldPack?.world),
    worldBehaviorPack: nameOf(record.worldPack?.behaviorPack ?? record.dynamicWorldPack?.behaviorPack),
    worldResourcePack: nameOf(record.worldPack?.resourcePack ?? record.dynamicWorldPack?.resourcePack),
    addonBehaviorPack: nameOf(record.addonPack?.behaviorPack),
    addonResourcePack: nameOf(record.addonPack?.resourcePack),
    texturePack: nameOf(record.texturePack),
    skinPack: nameOf(record.skinPack),
  };
  return Object.fromEntries(Object.entries(found).filter(([, name]) => name !== undefined));
}

function assertWorkTree(folder, files) {
  for (const file of files) assert.ok(existsSync(path.join(folder, "out", file)), `out/${file}`);
}

describe("every generated layout", () => {
  for (const layout of fixtures.LAYOUT_CASES) {
    test(layout.name, async () => {
      const sourcePath = await writeSource(fixtures, path.join(sources, layout.name.replace(/\W+/g, "-")), layout);
      const { folder, record } = await importSource(sourcePath, layout.kind === "folder");
      assert.equal(record.packType, layout.packType);
      assert.deepEqual(partNames(record), layout.parts);
      assertWorkTree(folder, layout.workTree);
    });
  }
});

const SAMPLE_CASES = [
  { sample: "samples/SampleParkourWorld.mcworld", packType: "world", workTree: ["Content/world_template/level.dat", "Content/world_template/db/CURRENT", "Content/world_template/world_icon.jpeg"] },
  {
    sample: "samples/mclive2022.mcaddon",
    packType: "add_on",
    workTree: ["Content/behavior_packs/MCLive2022BP/manifest.json", "Content/behavior_packs/MCLive2022BP/entities/robot.behavior.json", "Content/resource_packs/MCLive2022RP/texts/en_US.lang"],
  },
  { sample: "samples/ParticlesExamples1.19.mcpack", packType: "texture", workTree: ["Content/resource_packs/ParticlesExamples1.19/manifest.json"] },
  { sample: "samples/skins.mcpack", packType: "skin", workTree: ["Content/skin_pack/skins.json", "Content/skin_pack/skin_example.png"], skins: ["Sample Skin"] },
  { sample: "creator-tools/sample_skins_good", packType: "skin", workTree: ["Content/skin_pack/steve_skin.png", "Content/skin_pack/alex_skin.png"], skins: ["Test Skin 1 (Steve Model)", "Test Skin 2 (Alex Model)"] },
  { sample: "creator-tools/aop_mobwt", packType: "world", workTree: ["Content/world_template/level.dat", "Content/world_template/behavior_packs/aop_mobwbp/manifest.json"] },
  { sample: "creator-tools/aop_mobsbp", packType: "add_on", workTree: ["Content/behavior_packs/aop_mobsbp/manifest.json"] },
  { sample: "creator-tools/aop_mobsrp", packType: "texture", workTree: ["Content/resource_packs/aop_mobsrp/manifest.json"] },
];

describe(`the real samples${HAVE_SAMPLES ? "" : " (skipped: ../shared/fixtures is absent)"}`, { skip: !HAVE_SAMPLES }, () => {
  for (const sample of SAMPLE_CASES) {
    test(sample.sample, async () => {
      const sourcePath = path.join(SAMPLES, sample.sample);
      const { folder, record } = await importSource(sourcePath, !sample.sample.includes("."));
      assert.equal(record.packType, sample.packType);
      assertWorkTree(folder, sample.workTree);
      if (sample.skins) assert.deepEqual(record.skinPack.skinList.map((skin) => skin.name), sample.skins);
      if (sample.sample.endsWith(".mcworld")) await saveScreenshot(importer.app, "import-after-mcworld");
    });
  }
});

test("a broken archive shows its error and the dialog stays usable", async () => {
  const broken = path.join(sources, "Broken.mcworld");
  writeFileSync(broken, Buffer.from("PK\u0003\u0004 this is not really an archive"));
  await chooseSource(broken, false);
  await waitForText(importer.app, "The selected file is not an archive that can be imported");
  await saveScreenshot(importer.app, "import-dialog-error");
  assert.equal(await importer.app.execute(`return [...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent.trim() === "Open File").disabled`), false);
  const good = await writeSource(fixtures, path.join(sources, "after-broken"), fixtures.LAYOUT_CASES.find((c) => c.source === "FlatRP.mcpack"));
  await clickButton(importer.app, "Open File");
  await pickSourceInChooser(importer.app, "Open File", good);
  await waitForText(importer.app, "Analysis Results");
});

test("a symbolic link in an imported folder brings nothing from outside it", async () => {
  const outside = path.join(sources, "outside-secret.txt");
  writeFileSync(outside, "secret");
  const folder = path.join(sources, "LinkedPack");
  mkdirSync(path.join(folder, "texts"), { recursive: true });
  writeFileSync(path.join(folder, "manifest.json"), fixtures.manifest("resources"));
  writeFileSync(path.join(folder, "texts", "en_US.lang"), fixtures.lang("Linked"));
  symlinkSync(outside, path.join(folder, "secret.txt"));
  const { folder: project } = await importSource(folder, true);
  const copied = path.join(project, "out", "Content", "resource_packs", "LinkedPack", "secret.txt");
  assert.equal(existsSync(copied), false, "the link's target was not copied");
  assert.ok(existsSync(path.join(project, "out", "Content", "resource_packs", "LinkedPack", "manifest.json")));
});

/** Every file below `folder` with its bytes, named relative to it with "/". */
function treeOf(folder, below = "") {
  const tree = {};
  for (const entry of readdirSync(path.join(folder, below), { withFileTypes: true })) {
    const name = below ? `${below}/${entry.name}` : entry.name;
    if (entry.isDirectory()) Object.assign(tree, treeOf(folder, name));
    else tree[name] = readFileSync(path.join(folder, name));
  }
  return tree;
}

describe("add-ons holding their packs zipped again", () => {
  const unpackedArchives = () => {
    const sessions = path.join(importer.app.dataHome, "KestovarByVeltrane", "Sessions");
    return readdirSync(sessions).flatMap((session) => {
      const folder = path.join(sessions, session, "unpacked-archives");
      return existsSync(folder) ? readdirSync(folder) : [];
    });
  };

  const cases = [
    {
      name: "generated packs",
      packs: async () => ({ "Nested BP.mcpack": await fixtures.zipOf(fixtures.pack("", "data", "Nested BP")), "Nested RP.mcpack": await fixtures.zipOf(fixtures.pack("", "resources", "Nested RP")) }),
      parts: { addonBehaviorPack: "Nested BP", addonResourcePack: "Nested RP" },
      workTree: ["Content/behavior_packs/Nested BP/manifest.json", "Content/behavior_packs/Nested BP/entities/mob.json", "Content/resource_packs/Nested RP/textures/blocks/stone.png"],
    },
    {
      name: `the sample packs${HAVE_SAMPLES ? "" : " (skipped: ../shared/fixtures is absent)"}`,
      skip: !HAVE_SAMPLES,
      packs: async () => ({
        "aop_mobsbp.mcpack": await fixtures.zipOf(treeOf(path.join(SAMPLES, "creator-tools/aop_mobsbp"))),
        "aop_mobsrp.mcpack": await fixtures.zipOf(treeOf(path.join(SAMPLES, "creator-tools/aop_mobsrp"))),
      }),
      parts: { addonBehaviorPack: "Add-on Pack More Mobs Behaviors", addonResourcePack: "Add-on Pack More Mobs Resources" },
      workTree: ["Content/behavior_packs/aop_mobsbp/entities/sheepomelon.behavior.json", "Content/resource_packs/aop_mobsrp/manifest.json"],
    },
  ];
  for (const c of cases) {
    test(c.name, { skip: c.skip }, async () => {
      const sourcePath = path.join(sources, `nested-${c.name.split(" ")[1]}`, "Nested.mcaddon");
      mkdirSync(path.dirname(sourcePath), { recursive: true });
      writeFileSync(sourcePath, await fixtures.zipOf(await c.packs()));
      const { folder, record } = await importSource(sourcePath, false);
      assert.equal(record.packType, "add_on");
      assert.deepEqual(partNames(record), c.parts);
      assertWorkTree(folder, c.workTree);
      assert.equal(readdirSync(path.join(folder, "kept-archives")).length, 1);
      // The archive the host unpacked for the import goes with it; its removal is not waited for by the import.
      await waitFor(() => unpackedArchives().length === 0, { timeout: 10000 }).catch(() => undefined);
      assert.deepEqual(unpackedArchives(), []);
    });
  }

  test("a nested entry that is no archive is named in the dialog's error", async () => {
    const sourcePath = path.join(sources, "nested-broken", "Broken.mcaddon");
    mkdirSync(path.dirname(sourcePath), { recursive: true });
    writeFileSync(sourcePath, await fixtures.zipOf({ "Good BP.mcpack": await fixtures.zipOf(fixtures.pack("", "data", "Good")), "Broken RP.mcpack": "only text" }));
    const known = new Set(projectFolders());
    await chooseSource(sourcePath, false);
    const message = "The archive holds “Broken RP.mcpack”, which is not a ZIP archive that can be read.";
    // The toast is shown once it has come in.
    await importer.app.waitFor(
      `return [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.dataset.mounted === "true" && t.textContent.includes(${JSON.stringify(message)}) && t.getAnimations().length === 0)`,
      30000,
    );
    await saveScreenshot(importer.app, "import-dialog-nested-error");
    assert.deepEqual(projectFolders().filter((name) => !known.has(name)), []);
    await waitFor(() => unpackedArchives().length === 0, { timeout: 10000 }).catch(() => undefined);
    assert.deepEqual(unpackedArchives(), []);
  });
});

describe("an archive whose names use \"\\\" between segments", () => {
  const cases = [
    { name: "a generated add-on in a top folder", make: () => fixtures.zipOf({ ...fixtures.pack("Addon/MyBP/", "data", "Twin BP"), ...fixtures.pack("Addon/MyRP/", "resources", "Twin RP") }) },
    {
      name: `the sample add-on${HAVE_SAMPLES ? "" : " (skipped: ../shared/fixtures is absent)"}`,
      skip: !HAVE_SAMPLES,
      make: () => readFileSync(path.join(SAMPLES, "samples/mclive2022.mcaddon")),
    },
  ];
  /** What an import gives that the place of its source does not change. */
  const shapeOf = (record) => {
    const { uuid, dateCreated, dateUpdated, paths, ...rest } = record;
    // Where the source lay, the project's copy of it, ids and the page's object addresses differ by nature.
    const placed = ["fileOrFolderPath", "archivePath", "uuid", "url_blob_path"];
    const text = JSON.stringify(rest, (key, value) => (placed.includes(key) ? undefined : value));
    return JSON.parse(text.replaceAll(uuid, "<project>"));
  };
  for (const c of cases) {
    test(`${c.name} imports as its "/" twin: the same project and the same tree on disk`, { skip: c.skip }, async () => {
      const slashes = await c.make();
      const imported = [];
      for (const [twin, bytes] of [["slash", slashes], ["backslash", await fixtures.withBackslashes(slashes)]]) {
        const sourcePath = path.join(sources, `twin-${c.name.split(" ")[1]}-${twin}`, "Twin.mcaddon");
        mkdirSync(path.dirname(sourcePath), { recursive: true });
        writeFileSync(sourcePath, bytes);
        const { folder, record } = await importSource(sourcePath, false);
        imported.push({ shape: shapeOf(record), tree: treeOf(path.join(folder, "out")) });
      }
      assert.equal(imported[0].shape.packType, "add_on");
      assert.ok(Object.keys(imported[0].tree).some((name) => name.startsWith("Content/behavior_packs/")));
      assert.deepEqual(imported[1].shape, imported[0].shape);
      assert.deepEqual(Object.keys(imported[1].tree).sort(), Object.keys(imported[0].tree).sort());
      for (const [name, bytes] of Object.entries(imported[0].tree)) assert.ok(bytes.equals(imported[1].tree[name]), name);
    });
  }
});
