// The kit's controls in the real window, driven by real keys and the real pointer: the import dialog's
// tooltip on the keyboard's focus, the world page's game-version field moved through with the arrows, and a
// settings checkbox toggled with Space. The screenshots are for a person to look at.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, test } from "node:test";
import { launchApp } from "./driver.mjs";
import { chooseImportSource, clickButton, waitForText } from "./import-dialog.mjs";
import { loadImportFixtures, writeSource } from "./import-fixtures.mjs";
import { saveScreenshot } from "./screenshots.mjs";
import { click, windowId, xdotool } from "./window-tools.mjs";
import { startLocalServer } from "../../ui/tests/support/loopback-server.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";

const fixtures = await loadImportFixtures();
let versions;
let app;
before(async () => {
  versions = await startLocalServer(() => ({
    body: JSON.stringify({
      windows: {
        stable: "1.21.50",
        versions: ["1.21.40", "1.21.50", "1.20.80"],
      },
    }),
  }));
  app = await launchApp({
    env: { KESTOVAR_GAME_VERSIONS_URL: `${versions.url}/versions.json` },
    accessibility: true,
  });
});
after(async () => {
  await app?.close();
  versions?.close();
});

/** Real keys to the window. */
function pressKeys(...keys) {
  xdotool("windowactivate", "--sync", windowId());
  xdotool("key", "--delay", "60", ...keys);
}

const ACTIVE_OPTION = "return document.getElementById(document.activeElement.getAttribute('aria-activedescendant') ?? '')?.textContent ?? null";

test("the tooltip, the version field and a checkbox answer the pointer and the keys in the real window", async () => {
  const layout = fixtures.LAYOUT_CASES.find((found) => found.packType === "world" && found.kind === "archive");
  const sourcePath = await writeSource(fixtures, path.join(tempFolder("kit-controls-sources"), "world"), layout);
  await chooseImportSource(app, sourcePath, false);
  await waitForText(app, "Analysis Results", 60000);

  // Tab from the last switch of the analysis reaches the dialog's reset button: its tooltip opens on that focus.
  await app.execute("[...document.querySelectorAll('[role=dialog] [role=switch]')].pop().focus(); return 1");
  pressKeys("Tab");
  await app.waitFor("return document.activeElement === document.querySelector('[role=dialog] footer button') && Boolean(document.querySelector('[role=tooltip]'))", 10000);
  assert.equal(await app.execute("return document.querySelector('[role=tooltip]').textContent"), "Reset the import");
  // Shown once it has faded in.
  await app.waitFor("return getComputedStyle(document.querySelector('[data-radix-popper-content-wrapper] > [data-state]')).opacity === '1'");
  await saveScreenshot(app, "kit-tooltip-import-reset");
  pressKeys("shift+Tab");

  await clickButton(app, "Import", { inDialog: true });
  await app.waitFor("return !document.querySelector('[role=dialog]')", 120000);
  await app.execute("window.next.router.push('/project/world/')");
  await app.waitFor("return location.pathname === '/project/world/' && Boolean(document.querySelector('input[role=combobox]:not([disabled])'))", 20000);

  // The game-version field: typed into, then the arrows move through its list and Enter takes an option.
  await click(app, "input[role=combobox]");
  await app.execute("const field = document.querySelector('input[role=combobox]'); field.select(); return 1");
  pressKeys("1");
  await app.waitFor("return document.activeElement?.getAttribute('aria-expanded') === 'true'");
  pressKeys("Down", "Down");
  await app.waitFor(`const text = (() => { ${ACTIVE_OPTION} })(); return text !== null`);
  const options = await app.execute("return [...document.querySelectorAll('[role=listbox] [role=option]')].map((option) => option.textContent)");
  assert.ok(options.length >= 2, `the list shows the versions: ${options.join(", ")}`);
  assert.equal(await app.execute(ACTIVE_OPTION), options[1]);
  await saveScreenshot(app, "kit-select-arrows");
  pressKeys("Return");
  await app.waitFor(`return document.activeElement?.value === ${JSON.stringify(options[1])} && document.activeElement.getAttribute('aria-expanded') === 'false'`);

  // A settings checkbox, reached with the keyboard's focus and toggled with Space.
  pressKeys("ctrl+comma");
  await app.waitFor("return Boolean(document.querySelector('[role=dialog] [role=checkbox][aria-label=\"Toggle Debug Mode\"]'))", 10000);
  const before = await app.execute(
    "const box = document.querySelector('[role=dialog] [role=checkbox][aria-label=\"Toggle Debug Mode\"]'); box.focus(); return box.getAttribute('aria-checked')",
  );
  pressKeys("space");
  await app.waitFor(`return document.activeElement?.getAttribute('aria-checked') === ${JSON.stringify(before === "true" ? "false" : "true")}`);
  await saveScreenshot(app, "kit-checkbox-space");
});
