// What an import leaves out, told in the real window: an add-on with several behavior or resource packs keeps
// the first of each and the dialog names the others, which never reach the work tree; entries with unsafe
// names, control characters, NUL or over-long paths are passed over and the import's message names them.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import { repoRoot } from "./driver.mjs";
import { waitForText } from "./import-dialog.mjs";
import { loadImportFixtures } from "./import-fixtures.mjs";
import { importWindow } from "./import-window.mjs";
import { saveScreenshot } from "./screenshots.mjs";

const fixtures = await loadImportFixtures();
const EN = JSON.parse(readFileSync(path.join(repoRoot, "ui/i18n/dictionaries/en.json"), "utf8")).pack;
const importer = importWindow("left-out");
const { sources, projectFolders, analyseSource, importChosen } = importer;
const fill = (text, values) => Object.entries(values).reduce((found, [key, value]) => found.split(`{{${key}}}`).join(value), text);

/** Every file below a folder, relative to it. */
function filesBelow(folder, prefix = "") {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) =>
    entry.isDirectory() ? filesBelow(path.join(folder, entry.name), `${prefix}${entry.name}/`) : [`${prefix}${entry.name}`],
  );
}

function pack(folder, moduleType, name) {
  return {
    [`${folder}/manifest.json`]: fixtures.manifest(moduleType),
    [`${folder}/texts/en_US.lang`]: fixtures.lang(name),
    [`${folder}/${moduleType === "data" ? "entities/mob.json" : "textures/stone.png"}`]: "{}",
  };
}

const ADDON = {
  ...pack("Alpha BP", "data", "Alpha behavior"),
  ...pack("Alpha RP", "resources", "Alpha resources"),
  ...pack("Beta BP", "data", "Beta behavior"),
  ...pack("Beta RP", "resources", "Beta resources"),
  ...pack("Gamma RP", "resources", "Gamma resources"),
};

describe("an add-on with several behavior or resource packs", () => {
  for (const kind of ["archive", "folder"]) {
    test(`as ${kind === "archive" ? "an archive" : "a folder"}: one of each is kept, the dialog names the others, which are not brought in`, async () => {
      const source = path.join(sources, kind === "archive" ? "Several.mcaddon" : "Several");
      if (kind === "archive") writeFileSync(source, await fixtures.zipOf(ADDON));
      else {
        for (const [name, content] of Object.entries(ADDON)) {
          mkdirSync(path.dirname(path.join(source, name)), { recursive: true });
          writeFileSync(path.join(source, name), content);
        }
      }
      const known = new Set(projectFolders());
      await analyseSource(source, kind === "folder");
      const named = [
        fill(EN.import.leftOutPack.behaviorPack, { name: "Beta BP" }),
        fill(EN.import.leftOutPack.resourcePack, { name: "Beta RP" }),
        fill(EN.import.leftOutPack.resourcePack, { name: "Gamma RP" }),
      ].join(", ");
      const warning = fill(EN.import.leftOutPacks, { packs: named });
      await waitForText(importer.app, warning);
      assert.equal(await importer.app.execute(`return document.querySelector("[role=dialog] [data-warning=left-out-packs]")?.textContent`), warning);
      await saveScreenshot(importer.app, `import-left-out-packs-${kind}`);

      const project = await importChosen(known);
      const record = JSON.parse(readFileSync(path.join(project, "project.json"), "utf8"));
      const nameOf = (part) => part.texts[part.defaultLangIndex].packName;
      assert.equal(nameOf(record.addonPack.behaviorPack), "Alpha behavior");
      assert.equal(nameOf(record.addonPack.resourcePack), "Alpha resources");
      const tree = filesBelow(path.join(project, "out"));
      assert.ok(tree.includes("Content/behavior_packs/Alpha BP/manifest.json"), tree.join("\n"));
      assert.ok(tree.includes("Content/resource_packs/Alpha RP/textures/stone.png"), tree.join("\n"));
      assert.deepEqual(tree.filter((file) => /Beta|Gamma/.test(file)), [], "no file of a pack left out");
    });
  }
});

describe("entries the import leaves out", () => {
  // Its folders fit in the work tree's limit of 4095 bytes; the file's path does not.
  const deep = `${`${"f".repeat(250)}/`.repeat(15)}${"x".repeat(250)}.png`;
  const HOSTILE = [
    ["textures/line\nbreak.png", "textures/line\\x0Abreak.png", "control_characters"],
    ["textures/esc\u001b[31m.png", "textures/esc\\x1B[31m.png", "control_characters"],
    ["textures/bell\u0007.png", "textures/bell\\x07.png", "control_characters"],
    ["textures/del\u007f.png", "textures/del\\x7F.png", "control_characters"],
    ["textures/gnp.\u202eexe", "textures/gnp.\\u{202E}exe", "control_characters"],
    ["textures/a\u0000b.png", "textures/a\\x00b.png", "nul"],
    [deep, null, "path_too_long"],
    // Written by hand: the archive library resolves ".." in the names it is given.
    ["../escape.txt", "../escape.txt", "leads_outside"],
  ];

  test("are told by the import's message, how many and the first few, and none is written", async () => {
    const files = { "manifest.json": fixtures.manifest("resources"), "texts/en_US.lang": fixtures.lang("Told"), "textures/stone.png": "{}" };
    const source = path.join(sources, "Told.mcpack");
    const named = Object.fromEntries(HOSTILE.slice(0, -1).map(([name]) => [name, "x"]));
    writeFileSync(source, await fixtures.zipWithRawNames({ ...files, ...named }, [HOSTILE.at(-1)[0]]));
    const known = new Set(projectFolders());
    await analyseSource(source, false);
    const project = await importChosen(known);

    const first = HOSTILE.slice(0, 3).map(([, shown, reason]) => fill(EN.warnings.import.leftOutEntry, { reason: EN.warnings.import.leftOutReason[reason], name: shown }));
    const message = fill(EN.warnings.import.leftOutMore, { count: String(HOSTILE.length), more: String(HOSTILE.length - 3), names: first.join(", ") });
    // Still there on the project's page, after the dialog closed and the window moved on.
    await importer.app.waitFor("return location.pathname.startsWith('/project/')", 60000);
    await waitForText(importer.app, message);
    await saveScreenshot(importer.app, "import-left-out-entries");

    const tree = filesBelow(path.join(project, "out"));
    assert.deepEqual(tree.filter((file) => !/^Content\/resource_packs\/Told\/(manifest\.json|texts\/en_US\.lang|textures\/stone\.png)$/.test(file)), [], tree.join("\n"));
    assert.equal(existsSync(path.join(importer.projects, "..", "escape.txt")), false);
    // The page stays usable: the dialog opens again and takes the next source.
    await analyseSource(source, false);
  });
});
