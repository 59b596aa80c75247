// The keyboard and the texts in the real window under openbox at its smallest size, in Spanish and French:
// Tab in Settings keeps the focused control in sight and ringed, the window controls and the step arrows
// have names, and the home page, Settings and the skin page are shot for a person to look at.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { freshDataHome, launchApp } from "./driver.mjs";
import { saveScreenshot } from "./screenshots.mjs";
import { click, windowId, xdotool } from "./window-tools.mjs";

// Where the focused control shows, and whether it draws a ring: a hidden checkbox input shows through its label.
const FOCUSED = `const focused = document.activeElement;
  const clipped = (element) => element && getComputedStyle(element).clip !== "auto";
  const shown = clipped(focused.parentElement) ? focused.closest("label") : focused;
  const box = shown.getBoundingClientRect();
  const tabpanel = document.querySelector("[role=tabpanel]");
  const panel = tabpanel.contains(shown) ? tabpanel.getBoundingClientRect() : { top: -Infinity, bottom: Infinity };
  const ring = getComputedStyle(shown).outlineStyle !== "none" || [...shown.querySelectorAll("*")].some((part) => getComputedStyle(part).outlineStyle !== "none");
  return { name: focused.getAttribute("aria-label") || shown.textContent.trim(), inSight: box.top >= panel.top - 1 && box.bottom <= panel.bottom + 1, ring };`;

for (const language of ["es", "fr"]) {
  test(`in ${language}: Tab through Settings stays in sight and ringed; the controls have names; the pages shot`, async () => {
    const dataHome = freshDataHome();
    const appData = path.join(dataHome, "KestovarByVeltrane");
    mkdirSync(appData, { recursive: true });
    writeFileSync(
      path.join(appData, "settings.json"),
      JSON.stringify({ language }),
    );
    const app = await launchApp({ dataHome });
    try {
      await app.waitFor(
        "return document.querySelectorAll('[data-tile]').length === 6 && document.fonts.status === 'loaded'",
        20000,
      );
      xdotool("windowactivate", "--sync", windowId());
      assert.deepEqual(
        await app.execute("return [window.innerWidth, window.innerHeight]"),
        [1280, 800],
      );
      const unnamedControls = await app.execute(
        "return [...document.querySelectorAll('[data-control]')].filter((control) => !control.getAttribute('aria-label')).length",
      );
      assert.equal(unnamedControls, 0);
      await saveScreenshot(app, `keyboard-${language}-home`);

      xdotool("key", "ctrl+comma");
      await app.waitFor(
        "return Boolean(document.querySelector('[role=dialog] [role=tabpanel]'))",
        20000,
      );
      await saveScreenshot(app, `keyboard-${language}-settings`);
      const lost = [];
      let autoImportReached = false;
      for (let press = 0; press < 16; press++) {
        xdotool("key", "Tab");
        await app.waitFor(
          "return new Promise((painted) => requestAnimationFrame(() => requestAnimationFrame(() => painted(true))))",
        );
        const control = await app.execute(FOCUSED);
        if (!control.inSight || !control.ring) lost.push(control);
        if (
          control.name ===
          (language === "es"
            ? "Importar archivos automáticamente"
            : "Importer les fichiers automatiquement")
        ) {
          autoImportReached = true;
          await saveScreenshot(app, `keyboard-${language}-settings-focus-ring`);
        }
      }
      assert.deepEqual(lost, []);
      assert.ok(autoImportReached, "Tab never reached the last setting");
      xdotool("key", "Escape");
      await app.waitFor(
        "return document.querySelectorAll('[role=dialog]').length === 0",
      );

      await click(app, '[data-tile="skin"] button');
      await app.waitFor(
        "return document.querySelector('[data-tile=\"skin\"]')?.dataset.active === 'true'",
      );
      await saveScreenshot(app, `keyboard-${language}-home-chosen`);
      await click(app, "button.min-w-32");
      await app.waitFor("return location.pathname === '/project/art/'", 20000);
      assert.equal(
        await app.execute(
          "return document.querySelectorAll('[data-testid=project-frame] button[aria-label]').length >= 2",
        ),
        true,
      );
      await app.execute("window.next.router.push('/project/skin-pack/')");
      await app.waitFor(
        "return Boolean(document.querySelector('[data-testid=skin-pack-page] canvas'))",
        20000,
      );
      await saveScreenshot(app, `keyboard-${language}-skin-page`);
    } finally {
      await app.close();
    }
  });
}
