import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchApp } from "./driver.mjs";

let app;
before(async () => {
  app = await launchApp();
});
after(async () => {
  await app?.close();
});

test("window main opens on the home route from the embedded files", async () => {
  assert.equal(await app.request("GET", "/url"), "kestovar://localhost/index.html");
  assert.equal(await app.request("GET", "/title"), "Kestovar by Veltrane");
  await app.waitFor("return document.querySelector('h1')?.textContent === 'Home'");
  const rect = await app.request("GET", "/window/rect");
  assert.ok(rect.width >= 1280 && rect.height >= 800, JSON.stringify(rect));
});

test("client navigation changes the route without reloading the page", async () => {
  await app.waitFor("return Boolean(window.next && window.next.router)");
  await app.execute("window.__kestovarMarker = 'kept'; window.next.router.push('/project/art');");
  await app.waitFor("return location.pathname === '/project/art/' && document.querySelector('h1')?.textContent === 'Art'");
  assert.equal(await app.execute("return window.__kestovarMarker"), "kept");
});
