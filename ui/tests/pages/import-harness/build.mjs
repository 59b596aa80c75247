// Bundles the harness for Chromium, in memory, with rolldown.
import path from "node:path";
import { fileURLToPath } from "node:url";
import { rolldown } from "rolldown";
import { pageDefines } from "../../bundle-defines.mjs";
import { rawImports } from "../../raw-imports.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const uiDir = path.resolve(here, "../../..");

const options = (input) => ({
  input,
  platform: "browser",
  resolve: { alias: { "@": uiDir }, tsconfigFilename: path.join(uiDir, "tsconfig.json") },
  transform: { define: pageDefines() },
  plugins: [rawImports],
});

async function bundle(input) {
  const build = await rolldown(options(input));
  const { output } = await build.generate({ format: "esm", codeSplitting: false });
  await build.close();
  return output[0].code;
}

/** The harness page's files: path -> [content type, body]. */
export async function buildImportHarness() {
  const harness = await bundle(path.join(here, "harness.ts"));
  return {
    "/": ["text/html", '<!doctype html><meta charset="utf-8"><script type="module" src="/harness.js"></script>'],
    "/harness.js": ["text/javascript", harness],
  };
}
