// Renaming a skin with the keyboard in the real window under openbox, with real clicks and keys: a clicked
// row takes the focus, so Enter renames it and does not press the button that had the focus before; Escape
// gives the old name back.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { generatedSkin } from "../../ui/tests/generated-skins.mjs";
import { launchApp } from "./driver.mjs";
import { saveScreenshot } from "./screenshots.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";
import { elementId, windowId, xdotool } from "./window-tools.mjs";

let app;

before(async () => {
  app = await launchApp();
  await app.waitFor(
    "return document.querySelectorAll('[data-tile]').length === 6 && document.fonts.status === 'loaded'",
    20000,
  );
  xdotool("windowactivate", "--sync", windowId());
});
after(() => app?.close());

/** A real click in the middle of the element, where the pointer of a person would be. */
async function realClick(script) {
  const box = await app.execute(
    `const box = (${script}).getBoundingClientRect(); return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];`,
  );
  xdotool("mousemove", "--window", windowId(), String(box[0]), String(box[1]));
  xdotool("click", "1");
}

const rows = "document.querySelectorAll('[data-testid=skin-row]')";
const forward =
  "document.querySelectorAll('[data-testid=project-frame] button[aria-label]')[1]";

test("after the step arrow had the focus, Enter on a clicked row renames it and the page stays; Escape restores the name", async () => {
  await realClick("document.querySelector('[data-tile=\"skin\"] button')");
  await app.waitFor(
    "return document.querySelector('[data-tile=\"skin\"]')?.dataset.active === 'true'",
  );
  // The Start button has ended its change of width.
  await app.waitFor(
    "return document.getAnimations().every((animation) => animation.playState !== 'running' || animation.effect?.getComputedTiming().iterations === Infinity)",
  );
  await realClick("document.querySelector('button.min-w-32')");
  await app.waitFor("return location.pathname === '/project/art/'", 20000);
  await app.execute("window.next.router.push('/project/skin-pack/')");
  await app.waitFor(
    "return Boolean(document.querySelector('#skin-files'))",
    20000,
  );
  const uploads = tempFolder("skins");
  const files = ["custom_Red_Knight.png", "custom_Blue_Mage.png"].map(
    (name, index) => {
      const file = path.join(uploads, name);
      writeFileSync(file, generatedSkin({ hue: index * 120 }));
      return file;
    },
  );
  await app.request(
    "POST",
    `/element/${await elementId(app, "#skin-files")}/value`,
    { text: files.join("\n") },
  );
  await app.waitFor(
    `return ${rows}.length === 2 && !document.querySelector('[role=status]')`,
    30000,
  );

  // The forward arrow is the last button used.
  await app.execute(`${forward}.focus()`);
  await realClick(`${rows}[0]`);
  await app.waitFor(`return document.activeElement === ${rows}[0]`);
  xdotool("key", "Return");
  await app.waitFor(
    `return document.activeElement?.tagName === 'INPUT' && ${rows}[0].contains(document.activeElement)`,
  );
  assert.equal(
    await app.execute("return location.pathname"),
    "/project/skin-pack/",
  );
  xdotool("key", "End");
  xdotool("type", " Two");
  await app.waitFor(
    `return document.activeElement?.value === 'Red Knight Two'`,
  );
  await saveScreenshot(app, "skin-rename-keys-renaming");
  xdotool("key", "Escape");
  await app.waitFor(
    `return !${rows}[0].querySelector('input') && ${rows}[0].textContent.includes('Red Knight') && !${rows}[0].textContent.includes('Two')`,
  );
  assert.equal(
    await app.execute("return document.querySelector('#skinName').value"),
    "Red Knight",
  );
  assert.equal(
    await app.execute("return location.pathname"),
    "/project/skin-pack/",
  );
  await saveScreenshot(app, "skin-rename-keys-restored");
});
