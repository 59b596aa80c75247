import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { serveExport } from "./export-server.mjs";
import { launchChromium } from "./browser.mjs";

const exportRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../out");
let server;
let context;
let page;

before(async () => {
  server = await serveExport(exportRoot);
  context = await launchChromium();
  page = await context.newPage();
});
after(async () => {
  await context?.close();
  await server?.close();
});

test("the home route renders from the export", async () => {
  await page.goto(server.url + "/");
  await page.waitForSelector("h1");
  assert.equal(await page.textContent("h1"), "Home");
  assert.equal(await page.title(), "Kestovar by Veltrane");
  assert.equal(await page.getAttribute("html", "lang"), "en");
});

test("every project route is reached by client navigation, without a reload", async () => {
  await page.goto(server.url + "/");
  await page.waitForFunction(() => Boolean(window.next?.router));
  await page.evaluate(() => (window.__kestovarMarker = "kept"));
  for (const [route, heading] of [
    ["/project/art", "Art"],
    ["/project/skin-pack", "Skin pack"],
    ["/project/world", "World"],
    ["/project/dynamic", "Dynamic world"],
    ["/project/texture-pack", "Texture pack"],
    ["/project/addon", "Add-on"],
    ["/project/package", "project.package"],
    ["/", "Home"],
  ]) {
    await page.evaluate((r) => window.next.router.push(r), route);
    const expected = route === "/" ? "/" : route + "/";
    await page.waitForFunction(
      ([p, h]) => location.pathname === p && document.querySelector("h1")?.textContent === h,
      [expected, heading],
    );
  }
  assert.equal(await page.evaluate(() => window.__kestovarMarker), "kept");
});

test("a route that does not exist is answered with the home page", async () => {
  const response = await page.goto(server.url + "/project/nothing/");
  assert.equal(response.status(), 200);
  await page.waitForSelector("h1");
  assert.equal(await page.textContent("h1"), "Home");
});
