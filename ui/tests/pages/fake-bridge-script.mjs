// The fake host bridge as one script for a page's init script, bundled once per test run.
import { build } from "rolldown";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { rawImports } from "../raw-imports.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
let bundled;

async function bundle() {
  const result = await build({
    input: path.join(here, "fake-bridge-entry.ts"),
    platform: "browser",
    plugins: [rawImports],
    write: false,
    output: { format: "iife" },
  });
  return result.output[0].code;
}

/**
 * The script that installs the fake bridge with `options`; `setUp` (a function's source, run with the
 * bridge before the page's scripts) prepares its files, answers and handlers.
 */
export async function fakeBridgeScript(options = {}, setUp = "() => {}") {
  bundled ??= await bundle();
  return `window.__fakeBridgeOptions = ${JSON.stringify(options)};\n${bundled}\n(${setUp})(window.__fakeBridge);`;
}
