// Every page of the static export in English, Spanish and French at the window's smallest size
// (1280 × 800): no text is wider or taller than the box that shows it.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { openPage, startBrowser } from "./app-page.mjs";
import { APP_STORE } from "../support/test-hooks.mjs";

const APP_DATA = "/Users/tester/Library/Application Support/KestovarByVeltrane";
const SMALLEST = { width: 1280, height: 800 };
// Between them, these pack types have every project step.
const PACK_TYPES = ["mashup", "add_on", "dynamic_world"];

let browser;
before(async () => {
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

/** The visible elements holding text of their own whose text does not fit their box. */
function cutTexts() {
  const cut = [];
  for (const element of document.body.querySelectorAll("*")) {
    const ownText = [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== "");
    if (!ownText || !element.checkVisibility({ visibilityProperty: true, opacityProperty: true })) continue;
    const style = getComputedStyle(element);
    // Boxes meant to scroll, and labels kept for assistive technology only.
    if (["auto", "scroll"].includes(style.overflowX) || ["auto", "scroll"].includes(style.overflowY)) continue;
    if (style.display === "inline" || element.closest(".sr-only")) continue;
    const wide = element.scrollWidth - element.clientWidth;
    // A line's glyphs may reach a little past its line box; a cut line is at least half a line.
    const tall = style.overflowY === "visible" ? 0 : element.scrollHeight - element.clientHeight;
    if (wide > 1 || tall > parseFloat(style.fontSize) / 2)
      cut.push(`"${element.textContent.trim().slice(0, 60)}" needs ${element.scrollWidth}×${element.scrollHeight} in ${element.clientWidth}×${element.clientHeight}`);
  }
  return cut;
}

async function appIn(language) {
  const setUp = `(bridge) => bridge.fs.writeFile(${JSON.stringify(`${APP_DATA}/settings.json`)}, JSON.stringify({ language: ${JSON.stringify(language)} }))`;
  const page = await openPage(browser, "/", { bridge: { setUp }, testHooks: true });
  await page.setViewportSize(SMALLEST);
  await page.waitForSelector("[data-tile]", { timeout: 15000 });
  await page.waitForFunction((expected) => window.__KESTOVAR_TEST_STORE__?.getState().language === expected, language);
  // The dictionary is in use once a text is translated.
  await page.waitForFunction(() => window.__KESTOVAR_TEST_STORE__.getState().t("home.start") !== "home.start");
  return page;
}

const t = (page, key) => page.evaluate(([store, key]) => new Function(`return ${store}`)().getState().t(key), [APP_STORE, key]);

/** Lets the page settle (fonts, the sliding highlights), then lists what is cut. */
async function cutOn(page, where, cut) {
  await page.evaluate(() => document.fonts.ready);
  await page.waitForTimeout(400);
  for (const entry of await page.evaluate(cutTexts)) cut.push(`${where}: ${entry}`);
}

describe("no text is cut off at the smallest window", () => {
  for (const language of ["en", "es", "fr"]) {
    test(`in ${language}: the home page, Settings and every project step`, async () => {
      const page = await appIn(language);
      const cut = [];
      try {
        await cutOn(page, "home", cut);
        await page.click('[data-tile="skin"] button');
        await page.waitForSelector('[data-tile="skin"][data-active="true"]');
        await cutOn(page, "home with a pack type", cut);

        await page.keyboard.press("Control+Comma");
        await page.waitForSelector('[role="dialog"] [role="tablist"]');
        for (const tab of await page.locator('[role="dialog"] [role="tab"]').all()) {
          await tab.click();
          await cutOn(page, `settings ${await tab.textContent()}`, cut);
        }
        await page.keyboard.press("Escape");
        await page.waitForSelector('[role="dialog"]', { state: "detached" });

        await page.click(`button:has-text("${await t(page, "home.importPackage")}")`);
        await page.waitForSelector('[role="dialog"]');
        await cutOn(page, "import dialog", cut);
        await page.keyboard.press("Escape");
        await page.waitForSelector('[role="dialog"]', { state: "detached" });

        const next = `button[aria-label="${await t(page, "sidebar.nextStep")}"]`;
        for (const packType of PACK_TYPES) {
          await page.evaluate(() => window.next.router.push("/"));
          await page.waitForSelector("[data-tile]");
          await page.evaluate(
            async ([store, packType]) => {
              const state = new Function(`return ${store}`)().getState();
              await state.createProject(packType);
              window.next.router.push(state.goForward());
            },
            [APP_STORE, packType],
          );
          await page.waitForSelector('[data-testid="project-frame"]');
          for (;;) {
            await page.waitForFunction(() => location.pathname.startsWith("/project/"));
            await cutOn(page, `${packType} ${await page.evaluate(() => location.pathname)}`, cut);
            if (await page.locator(next).isDisabled()) break;
            const from = await page.evaluate(() => location.pathname);
            await page.click(next);
            await page.waitForFunction((from) => location.pathname !== from, from);
          }
        }
        assert.deepEqual(cut, []);
      } finally {
        await page.close();
      }
    });
  }
});
