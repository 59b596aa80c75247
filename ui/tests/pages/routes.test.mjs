import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openPage, startBrowser } from "./app-page.mjs";
import { APP_STORE } from "../support/test-hooks.mjs";

let browser;

before(async () => {
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

const homeHeading = (page) => page.waitForSelector("h1", { timeout: 15000 });

test("the home route renders from the export", async () => {
  const page = await openPage(browser, "/", { bridge: false });
  try {
    await homeHeading(page);
    assert.equal(await page.title(), "Kestovar by Veltrane");
    assert.equal(await page.getAttribute("html", "lang"), "en");
    assert.equal(await page.$$eval("[data-tile]", (tiles) => tiles.length), 6);
  } finally {
    await page.close();
  }
});

test("the page hands its store only to a test that set the flag before its script ran", async () => {
  for (const testHooks of [false, true]) {
    const page = await openPage(browser, "/", { testHooks });
    try {
      await page.waitForSelector("[data-tile]", { timeout: 15000 });
      const exposed = await page.evaluate(`(() => { const store = ${APP_STORE}; return store ? typeof store.getState().createProject : "nothing"; })()`);
      assert.equal(exposed, testHooks ? "function" : "nothing");
    } finally {
      await page.close();
    }
  }
});

test("every project route is reached by client navigation and, without a project, sends the user home", async () => {
  const page = await openPage(browser, "/", { bridge: false });
  try {
    await homeHeading(page);
    await page.waitForFunction(() => Boolean(window.next?.router));
    await page.evaluate(() => (window.__kestovarMarker = "kept"));
    for (const route of ["/project/art", "/project/skin-pack", "/project/world", "/project/dynamic", "/project/texture-pack", "/project/addon", "/project/package"]) {
      await page.evaluate((r) => window.next.router.push(r), route);
      await page.waitForFunction(() => location.pathname === "/" && document.querySelectorAll("[data-tile]").length === 6);
    }
    assert.equal(await page.evaluate(() => window.__kestovarMarker), "kept");
    assert.match(await page.textContent("[data-sonner-toast]"), /pack\.errors\.noPack|You are not editing a Pack/);
  } finally {
    await page.close();
  }
});

test("a route that does not exist is answered with the home page", async () => {
  const page = await openPage(browser, "/project/nothing/", { bridge: false });
  try {
    await homeHeading(page);
    assert.equal(await page.$$eval("[data-tile]", (tiles) => tiles.length), 6);
  } finally {
    await page.close();
  }
});
