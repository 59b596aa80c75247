// Drives the import dialog of the real window: opened from the home page, its buttons pressed by their text.

/** Opens the import dialog from the home page's import button; waits until it is shown. */
export async function openImportDialog(app) {
  await app.waitFor(`return [...document.querySelectorAll("button")].some((b) => b.textContent.trim() === "Import" && !b.closest("[role=dialog]"))`, 30000);
  await app.execute(`[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Import" && !b.closest("[role=dialog]")).click()`);
  await waitForText(app, "Importing Info:");
}

/** Presses the button showing `text` (in the dialog when asked) once it can be pressed. */
export async function clickButton(app, text, { inDialog = false } = {}) {
  const find = `[...document.querySelectorAll(${inDialog ? '"[role=dialog] button"' : '"button"'})].find((b) => (b.textContent.trim() === ${JSON.stringify(text)} || b.getAttribute("aria-label") === ${JSON.stringify(text)}) && !b.disabled)`;
  await app.waitFor(`return Boolean(${find})`, 30000);
  await app.execute(`${find}.click()`);
}

export async function waitForText(app, text, timeoutMs = 30000) {
  await app.waitFor(`return document.body.textContent.includes(${JSON.stringify(text)})`, timeoutMs);
}
