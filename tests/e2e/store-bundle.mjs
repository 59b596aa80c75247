// The page's store as one script, for driving a store of its own inside the real window: the pages
// that would call the store's saves are not part of these tests, the store's code is.
import { readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { repoRoot } from "./driver.mjs";
import { pageDefines } from "../../ui/tests/bundle-defines.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";

const uiDir = path.join(repoRoot, "ui");

/** Source text that, run in the page, sets window.__kestovarTestStore = { createAppStore }. */
export async function storeBundle() {
  const { build } = createRequire(path.join(uiDir, "package.json"))("rolldown");
  const folder = tempFolder("store-bundle");
  try {
    const entry = path.join(folder, "entry.ts");
    writeFileSync(entry, 'import { createAppStore } from "@/app-store/app-store";\nwindow.__kestovarTestStore = { createAppStore };\n');
    const output = path.join(folder, "store.js");
    await build({
      input: entry,
      platform: "browser",
      cwd: uiDir,
      logLevel: "silent",
      resolve: { alias: { "@": uiDir }, modules: [path.join(uiDir, "node_modules")] },
      transform: { define: pageDefines() },
      output: { file: output, format: "iife", codeSplitting: false },
    });
    return readFileSync(output, "utf8");
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}
