// The web UI's generated import content (ui/import/fixtures) for the real-window tests: the TypeScript
// module bundled with the web UI's rolldown and loaded from memory.
import { mkdirSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { repoRoot } from "./driver.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";

const uiDir = path.join(repoRoot, "ui");
const { rolldown } = createRequire(path.join(uiDir, "package.json"))("rolldown");

async function loadFixtureModule(name) {
  const build = await rolldown({
    input: path.join(uiDir, `import/fixtures/${name}.ts`),
    platform: "node",
    resolve: { alias: { "@": uiDir } },
  });
  const { output } = await build.generate({ format: "esm" });
  await build.close();
  const file = path.join(tempFolder("fixtures"), `${name}.mjs`);
  writeFileSync(file, output[0].code);
  return import(pathToFileURL(file).href);
}

/** { LAYOUT_CASES, zipOf, entryOrders, manifest, lang, pack, solidPng, zipWithRawNames, withBackslashes } */
export function loadImportFixtures() {
  return loadFixtureModule("layouts");
}

/** { HOSTILE_ARCHIVES, rawZip, stored, deflated, zerosEntry, ... }: the archives built to hurt. */
export function loadHostileArchives() {
  return loadFixtureModule("hostile-archives");
}

/** Writes a generated source below `folder`: an archive file, or the tree as a folder; answers its path. */
export async function writeSource(fixtures, folder, layout) {
  const target = path.join(folder, layout.source);
  if (layout.kind === "archive") {
    mkdirSync(folder, { recursive: true });
    writeFileSync(target, await fixtures.zipOf(layout.files));
  } else {
    for (const [name, content] of Object.entries(layout.files)) {
      mkdirSync(path.dirname(path.join(target, name)), { recursive: true });
      writeFileSync(path.join(target, name), content);
    }
  }
  return target;
}
