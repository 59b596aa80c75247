// Bundles a harness entry (TSX under this folder) with the page's own modules into one script,
// served beside a bare HTML page, so that page tests can mount single components in Chromium.
// When the static export is built, its files (style sheets, fonts, built-in images) are served too.
import { cpSync, existsSync, readdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "rolldown";
import { rawImports } from "../../raw-imports.mjs";
import { tempFolder } from "../../support/temp-folder.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const uiRoot = path.resolve(here, "../../..");
const exportRoot = path.join(uiRoot, "out");
const SHEETS = "_next/static/chunks";

/** Copies the export into the harness folder; answers its style sheets (none without an export). */
function copyExport(dir) {
  if (!existsSync(path.join(exportRoot, SHEETS))) return [];
  cpSync(exportRoot, dir, { recursive: true });
  return readdirSync(path.join(exportRoot, SHEETS))
    .filter((name) => name.endsWith(".css"))
    .map((name) => `/${SHEETS}/${name}`);
}

/** Builds `entry` into a fresh folder holding index.html and harness.js; answers the folder. */
export async function buildHarness(entry) {
  const dir = tempFolder("harness");
  const sheets = copyExport(dir);
  await build({
    input: path.join(here, entry),
    platform: "browser",
    plugins: [rawImports],
    resolve: { alias: { "@": uiRoot, "next/dynamic": path.join(here, "next-dynamic.tsx"), "next/navigation": path.join(here, "next-navigation.ts") } },
    transform: { jsx: "react-jsx", define: { "process.env.NODE_ENV": '"production"' } },
    logLevel: "silent",
    // The page's build-time settings, unset as in a plain build.
    output: { file: path.join(dir, "harness.js"), format: "iife", codeSplitting: false, banner: "var process = { env: {} };" },
  });
  const links = sheets.map((sheet) => `<link rel="stylesheet" href="${sheet}">`).join("");
  writeFileSync(
    path.join(dir, "index.html"),
    `<!doctype html><html class="dark"><head>${links}</head><body style="margin:0"><div id="root"></div><script src="/harness.js"></script></body></html>`,
  );
  return dir;
}
