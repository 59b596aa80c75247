// The host's global page scripts, for the fake host: run on its bridge, they give the page the very
// global API the host injects.
import clipboardScript from "../../src/shell/scripts/clipboard.js?raw";
import coreScript from "../../src/shell/scripts/core.js?raw";
import dialogScript from "../../src/shell/scripts/dialog.js?raw";
import fsScript from "../../src/shell/scripts/fs.js?raw";
import logScript from "../../src/shell/scripts/log.js?raw";
import osScript from "../../src/shell/scripts/os.js?raw";
import processScript from "../../src/shell/scripts/process.js?raw";
import shellScript from "../../src/shell/scripts/shell.js?raw";
import storeScript from "../../src/shell/scripts/store.js?raw";
import updaterScript from "../../src/shell/scripts/updater.js?raw";

/** [file name, source] in the host's injection order (SHELL_SCRIPTS in config/CMakeLists.txt). */
export const INJECTED_SCRIPTS: ReadonlyArray<readonly [string, string]> = [
  ["core", coreScript],
  ["clipboard", clipboardScript],
  ["dialog", dialogScript],
  ["fs", fsScript],
  ["log", logScript],
  ["os", osScript],
  ["process", processScript],
  ["shell", shellScript],
  ["store", storeScript],
  ["updater", updaterScript],
];

export type ListenerTarget = Pick<Document, "addEventListener">;

/** Runs the scripts on `window`; the listeners they add to the document go to `document`. */
export function runInjectedScripts(window: object, document: ListenerTarget): void {
  for (const [, source] of INJECTED_SCRIPTS) new Function("window", "document", source)(window, document);
}
