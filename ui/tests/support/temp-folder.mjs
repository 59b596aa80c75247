// A new empty folder under the system's temporary folder, named for what a test keeps in it.
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

/** Makes `<tmp>/kestovar-<name>-XXXXXX` and gives its path. */
export function tempFolder(name) {
  return mkdtempSync(path.join(tmpdir(), `kestovar-${name}-`));
}
