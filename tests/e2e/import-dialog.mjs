// Drives the import dialog of the real window: opened from the home page, its buttons pressed by their text.
// Each button is found and pressed in one script, so a page that changes in between never loses the press.
import { pickSourceInChooser } from "./chooser.mjs";

const HOME_IMPORT = `[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Import" && !b.closest("[role=dialog]") && !b.disabled)`;

async function pressWhenReady(app, find, timeoutMs = 30000) {
  await app.waitFor(`const button = ${find}; if (!button) return false; button.click(); return true;`, timeoutMs);
}

/** Opens the import dialog from the home page's import button; waits until it is shown. */
export async function openImportDialog(app) {
  await pressWhenReady(app, HOME_IMPORT);
  await waitForText(app, "Importing Info:");
}

/** Presses the button showing `text` (in the dialog when asked) once it can be pressed. */
export async function clickButton(app, text, { inDialog = false } = {}) {
  await pressWhenReady(
    app,
    `[...document.querySelectorAll(${inDialog ? '"[role=dialog] button"' : '"button"'})].find((b) => (b.textContent.trim() === ${JSON.stringify(text)} || b.getAttribute("aria-label") === ${JSON.stringify(text)}) && !b.disabled)`,
  );
}

/** A fresh page (no project open), the dialog opened from the home page, the source picked in the chooser. */
export async function chooseImportSource(app, sourcePath, folder) {
  // The marker goes with the old page: the dialog is opened on the new one.
  await app.execute("window.__beforeReload = true; location.assign('/')");
  await app.waitFor("return !window.__beforeReload && document.readyState === 'complete'", 30000);
  await openImportDialog(app);
  const title = folder ? "Open Folder" : "Open File";
  await clickButton(app, title);
  await pickSourceInChooser(app, title, sourcePath);
}

export async function waitForText(app, text, timeoutMs = 30000) {
  await app.waitFor(`return document.body.textContent.includes(${JSON.stringify(text)})`, timeoutMs);
}
