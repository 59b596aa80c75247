// Bundles a harness entry (TSX under this folder) with the page's own modules into one script,
// served beside a bare HTML page, so that page tests can mount single components in Chromium.
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "rolldown";

const uiRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");

/** Builds `entry` into a fresh folder holding index.html and harness.js; answers the folder. */
export async function buildHarness(entry) {
  const dir = mkdtempSync(path.join(tmpdir(), "kestovar-harness-"));
  await build({
    input: path.join(path.dirname(fileURLToPath(import.meta.url)), entry),
    platform: "browser",
    resolve: { alias: { "@": uiRoot } },
    transform: { jsx: "react-jsx", define: { "process.env.NODE_ENV": '"production"' } },
    // The page's build-time settings, unset as in a plain build.
    output: { file: path.join(dir, "harness.js"), format: "iife", banner: "var process = { env: {} };" },
    logLevel: "silent",
  });
  writeFileSync(
    path.join(dir, "index.html"),
    '<!doctype html><html><body style="margin:0;background:#000"><div id="root"></div><script src="/harness.js"></script></body></html>',
  );
  return dir;
}
