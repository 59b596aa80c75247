// The scripts the home route runs before its first frame: those the export's index.html names (the
// document lists every one of them; none is found only by another script). Scripts for browsers without
// modules are left out: the web view never runs them.
import { readFileSync, statSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const EXPORT_FOLDER = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../out");

/** At most half of the 1,330,912 bytes of script the home route once ran before its first frame. */
export const HOME_ROUTE_SCRIPT_LIMIT = 665_456;

/** [{ src, file, bytes }] of every module-capable script the home route's document names, once each. */
export function homeRouteScripts(exportFolder = EXPORT_FOLDER) {
  const html = readFileSync(path.join(exportFolder, "index.html"), "utf8");
  const named = new Map();
  for (const tag of html.matchAll(/<script\b[^>]*>/g)) {
    const src = /\ssrc="([^"]+)"/.exec(tag[0])?.[1];
    if (src && !/\snoModule\b/i.test(tag[0])) named.set(src, true);
  }
  // The framework's own bootstrap lists its first chunks inside an inline script as well.
  for (const listed of html.matchAll(/"(static\/chunks\/[^"]+\.js)"/g)) named.set(`/_next/${listed[1]}`, true);
  return [...named.keys()].map((src) => {
    const file = path.join(exportFolder, src.replace(/^\//, ""));
    return { src, file, bytes: statSync(file).size };
  });
}

export function homeRouteScriptBytes(exportFolder = EXPORT_FOLDER) {
  return homeRouteScripts(exportFolder).reduce((total, script) => total + script.bytes, 0);
}
