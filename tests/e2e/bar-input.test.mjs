// The window bar's menus and the shortcut keys in the real window under openbox: the dialogs' keys
// toggle, Ctrl+Y redoes, the Edit entries act on the text field the user was in, and a menu closed with
// Escape leaves its trigger unhighlighted.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchApp } from "./driver.mjs";
import { saveScreenshot } from "./screenshots.mjs";
import { startLocalServer } from "../../ui/tests/support/loopback-server.mjs";
import { click, elementId, windowId, xdotool } from "./window-tools.mjs";
import { waitFor } from "../../ui/tests/support/wait-for.mjs";

let versions;
let app;

const FIELD = "#skinPackName";
const dialogCount = () => app.execute("return document.querySelectorAll('[role=dialog]').length");
const clipboard = async () => (await app.invoke("plugin:clipboard-manager|read_text")).value;
const field = (script) => app.execute(`const field = document.querySelector(${JSON.stringify(FIELD)}); ${script}`);
const barButton = (text) =>
  `[...document.querySelectorAll('[data-testid=window-bar] button')].find((button) => button.textContent === ${JSON.stringify(text)})`;

async function clickFound(script) {
  const element = await app.execute(`return ${script}`);
  await app.request("POST", `/element/${Object.values(element)[0]}/click`, {});
}

/** Chooses an entry of the page's Edit menu with the pointer. */
async function chooseEdit(entry) {
  await clickFound(barButton("Edit"));
  await app.waitFor("return document.querySelectorAll('[role=menuitem]').length > 0");
  await clickFound(`[...document.querySelectorAll('[role=menuitem]')].find((item) => item.firstChild?.textContent === ${JSON.stringify(entry)})`);
  await app.waitFor("return document.querySelectorAll('[role=menu]').length === 0");
}

before(async () => {
  versions = await startLocalServer(() => ({ body: JSON.stringify({ windows: { stable: "1.21.50", versions: ["1.21.40", "1.21.50"] } }) }));
  app = await launchApp({ env: { KESTOVAR_GAME_VERSIONS_URL: `${versions.url}/versions.json` } });
  await app.waitFor("return document.querySelectorAll('[data-tile]').length === 6 && document.fonts.status === 'loaded'", 20000);
  xdotool("windowactivate", "--sync", windowId());
});
after(async () => {
  await app?.close();
  versions?.close();
});

test("Ctrl+, and Ctrl+I open their dialog and close it at the second press", async () => {
  for (const [keys, name, shows] of [
    ["ctrl+comma", "settings", "Changelog"],
    ["ctrl+i", "import", "Importing Info"],
  ]) {
    xdotool("key", keys);
    // The dialogs' code loads at the first opening.
    await app.waitFor(`return document.querySelector('[role=dialog]')?.textContent.includes(${JSON.stringify(shows)})`, 20000);
    await saveScreenshot(app, `keys-${name}-open`);
    xdotool("key", keys);
    await app.waitFor("return document.querySelectorAll('[role=dialog]').length === 0");
  }
  assert.equal(await dialogCount(), 0);
});

/** Replaces the field's text by typing, as a person would after selecting it all. */
async function typeIntoField(text) {
  await click(app, FIELD);
  await field("field.select();");
  await app.request("POST", `/element/${await elementId(app, FIELD)}/value`, { text });
  await app.waitFor(`return document.querySelector(${JSON.stringify(FIELD)}).value === ${JSON.stringify(text)}`);
}
const fieldShows = (text) => app.waitFor(`return document.querySelector(${JSON.stringify(FIELD)}).value === ${JSON.stringify(text)}`);

test("on a text field, Ctrl+Y redoes what Ctrl+Z undid", async () => {
  // Whatever a failed test before left open.
  for (let i = 0; i < 3 && (await dialogCount()) > 0; i++) xdotool("key", "Escape");
  await app.waitFor("return document.querySelectorAll('[role=dialog]').length === 0");
  await click(app, '[data-tile="skin"] button');
  await app.waitFor("return document.querySelector('[data-tile=\"skin\"]')?.dataset.active === 'true'");
  await click(app, "button.min-w-32");
  await app.waitFor("return location.pathname === '/project/art/'", 20000);
  await app.execute("window.next.router.push('/project/skin-pack/')");
  await app.waitFor(`return location.pathname === '/project/skin-pack/' && Boolean(document.querySelector(${JSON.stringify(FIELD)}))`);
  await typeIntoField("hello world");
  xdotool("key", "ctrl+z");
  await app.waitFor(`return document.querySelector(${JSON.stringify(FIELD)}).value !== 'hello world'`);
  xdotool("key", "ctrl+y");
  await fieldShows("hello world");
});

test("Copy, Cut and Paste act on the text field and its selection, from the Edit menu and the keys alike", async () => {
  for (const [way, act] of [
    ["the Edit menu", (entry) => chooseEdit(entry)],
    ["the keys", (_entry, keys) => xdotool("key", keys)],
  ]) {
    await typeIntoField("hello world");
    await field("field.setSelectionRange(0, 5);");
    await act("Copy", "ctrl+c");
    await waitFor(async () => (await clipboard()) === "hello", { what: "the clipboard to hold the copy" });
    assert.equal(await field("return document.activeElement === field"), true, way);

    await field("field.setSelectionRange(6, 11);");
    await act("Cut", "ctrl+x");
    await fieldShows("hello ");
    await waitFor(async () => (await clipboard()) === "world", { what: "the clipboard to hold the cut" });

    await field("field.setSelectionRange(0, 0);");
    await act("Paste", "ctrl+v");
    await fieldShows("worldhello ");
    assert.deepEqual(await field("return [document.activeElement === field, field.selectionStart]"), [true, 5], way);
    await saveScreenshot(app, `keys-edit-paste-by-${way.split(" ").pop()}`);
  }
});

test("a menu closed with Escape leaves its trigger unhighlighted", async () => {
  const ringOf = (text) => app.execute(`const b = ${barButton(text)}; return [document.activeElement === b, b.matches(':focus-visible'), getComputedStyle(b).boxShadow]`);
  for (const from of ["the field", "nothing"]) {
    if (from === "nothing") await app.execute("document.activeElement?.blur()");
    await clickFound(barButton("File"));
    await app.waitFor("return document.querySelectorAll('[role=menu]').length === 1");
    xdotool("key", "Escape");
    await app.waitFor("return document.querySelectorAll('[role=menu]').length === 0");
    // Away from the trigger, so that only the focus could highlight it.
    xdotool("mousemove", "--window", windowId(), "640", "400");
    const [focused, visible, shadow] = await ringOf("File");
    assert.equal(focused, false, `from ${from}`);
    assert.equal(visible, false, `from ${from}`);
    assert.match(shadow, /^none$|rgba\(0, 0, 0, 0\)/, `from ${from}`);
    if (from === "the field") assert.equal(await field("return document.activeElement === field"), true);
  }
  await saveScreenshot(app, "keys-menu-after-escape");
});
