// The frame in Debian's Chromium over the static export: the start-up gate with the fake host bridge,
// the themes, and the code the home route loads.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openPage, startBrowser } from "./app-page.mjs";

const APP_DATA = "/Users/tester/Library/Application Support/KestovarByVeltrane";
let browser;

before(async () => {
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

const pageShown = (page) => page.waitForSelector("h1", { timeout: 15000 });

test("the gate holds the pages until the settings and their dictionary have loaded", async () => {
  const setUp = `(bridge) => {
    bridge.fs.writeFile(${JSON.stringify(APP_DATA + "/settings.json")}, JSON.stringify({ language: "fr" }));
    let release;
    window.__releaseSettings = () => release();
    const held = new Promise((resolve) => (release = resolve));
    bridge.handle("plugin:fs|read_text_file", async (args) => {
      await held;
      return bridge.fs.readBytes(args.path).buffer;
    });
  }`;
  const page = await openPage(browser, "/", { bridge: { setUp } });
  try {
    await page.waitForFunction(() => typeof window.__releaseSettings === "function" && document.readyState === "complete");
    await page.waitForTimeout(300);
    assert.equal(await page.$("h1"), null);
    await page.evaluate(() => window.__releaseSettings());
    await pageShown(page);
    await page.waitForFunction(() => window.__fakeBridge.callsTo("get_session_uuid").length > 0);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
  }
});

test("a settings load that fails still opens the pages, in English, with an error toast", async () => {
  const setUp = `(bridge) => {
    bridge.fs.writeFile(${JSON.stringify(APP_DATA + "/settings.json")}, JSON.stringify({ language: "fr" }));
    const exists = (path) => bridge.fs.exists(path);
    bridge.handle("plugin:fs|exists", (args) => {
      if (args.path.endsWith("settings.json")) throw "The disk is gone";
      return exists(args.path);
    });
  }`;
  const page = await openPage(browser, "/", { bridge: { setUp } });
  try {
    await pageShown(page);
    await page.waitForSelector("[data-sonner-toast]", { timeout: 10000 });
    assert.match(await page.textContent("[data-sonner-toast]"), /Unknown Error please check LOGS/);
  } finally {
    await page.close();
  }
});

test("the theme is dark unless stored otherwise, and 'system' follows the operating system", async () => {
  for (const [stored, scheme, expected] of [
    [null, "light", "dark"],
    ["light", "dark", "light"],
    ["system", "light", "light"],
    ["system", "dark", "dark"],
  ]) {
    const page = await openPage(browser, "/", { bridge: false, storage: stored ? { theme: stored } : {}, colorScheme: scheme });
    try {
      await pageShown(page);
      const look = await page.evaluate(() => ({
        theme: document.documentElement.className,
        body: getComputedStyle(document.body).backgroundColor,
        background: getComputedStyle(document.documentElement).getPropertyValue("--background").trim(),
      }));
      assert.equal(look.theme.includes(expected), true, `${stored} / ${scheme}: ${look.theme}`);
      assert.equal(look.body, "rgb(36, 50, 106)");
      assert.equal(look.background, expected === "dark" ? "214 50% 10%" : "214 50% 95%");
    } finally {
      await page.close();
    }
  }
});

// A text each library carries in its code, so a chunk of it is recognised.
const LATER_PAGE_CODE = {
  "three.js": /THREE\.[A-Z][A-Za-z]+[.:]/,
  skinview3d: /skinCanvas|skinTexture/,
  "ag-psd": /Invalid signature: /,
  JSZip: /End of data reached/,
  "the markdown renderer": /react-markdown\/blob\/main\/changelog\.md/,
};

test("the home route loads no code of the later pages", async () => {
  const page = await (await browser.context).newPage();
  const scripts = [];
  page.on("response", async (response) => {
    if (response.request().resourceType() === "script") scripts.push(response.text().catch(() => ""));
  });
  try {
    await page.goto(browser.server.url + "/");
    await pageShown(page);
    await page.waitForLoadState("networkidle");
    const code = (await Promise.all(scripts)).join("\n");
    assert.ok(code.length > 100_000, "the page's scripts were seen");
    for (const [library, mark] of Object.entries(LATER_PAGE_CODE)) assert.doesNotMatch(code, mark, library);
  } finally {
    await page.close();
  }
});

test("the Latin face of the text font is preloaded and used by the body", async () => {
  const page = await openPage(browser, "/", { bridge: false });
  try {
    await pageShown(page);
    const preloads = await page.$$eval('link[rel="preload"][as="font"]', (links) => links.map((l) => [l.type, l.crossOrigin]));
    assert.deepEqual(preloads, [["font/woff2", "anonymous"]]);
    await page.evaluate(() => document.fonts.ready);
    const used = await page.evaluate(() => [...document.fonts].filter((face) => face.status === "loaded").map((face) => face.family));
    assert.equal(used.length >= 1, true, JSON.stringify(used));
  } finally {
    await page.close();
  }
});
