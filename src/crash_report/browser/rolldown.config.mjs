// Bundles the page's crash reporter into one script. Run with the web UI's rolldown:
//   node <ui>/node_modules/rolldown/bin/cli.mjs -c rolldown.config.mjs
// KESTOVAR_UI_DIR names the web UI folder whose node_modules hold the SDK; KESTOVAR_REPORTER_OUT the output file.
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const uiDir = process.env.KESTOVAR_UI_DIR ?? path.resolve(here, "../../../ui");

export default {
  input: path.join(here, "reporter.js"),
  platform: "browser",
  resolve: { modules: [path.join(uiDir, "node_modules")], alias: { "kestovar-ui": uiDir } },
  output: {
    file: process.env.KESTOVAR_REPORTER_OUT ?? path.join(here, "reporter.bundle.js"),
    format: "iife",
    minify: true,
    comments: { legal: false },
  },
};
