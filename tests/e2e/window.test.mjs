import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchApp } from "./driver.mjs";
import { windowGeometry, windowManagerCaughtUp, windowManagerState } from "./window-tools.mjs";
import { APP_STORE } from "../../ui/tests/support/test-hooks.mjs";
import { waitFor } from "../../ui/tests/support/wait-for.mjs";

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
  await app.waitFor("return document.querySelector('h1')?.textContent === 'Kestovar'", 20000);
  const rect = await app.request("GET", "/window/rect");
  assert.ok(rect.width >= 1280 && rect.height >= 800, JSON.stringify(rect));
  // The document names what it loads in its "Link" header, so the web view asks for it as the document arrives.
  const links = await app.evaluate("return (await fetch('/')).headers.get('link')");
  assert.ok(links.ok, links.error);
  assert.match(links.value, /\.css>; rel=preload; as=style/);
  assert.match(links.value, /\.js>; rel=preload; as=script/);
  // The window's dark theme, set once the load has begun, is the page's colour scheme.
  assert.equal(await app.execute("return matchMedia('(prefers-color-scheme: dark)').matches"), true);
  // Started without the test hook, the page keeps its store to itself.
  await app.waitFor("return document.querySelectorAll('[data-tile]').length > 0", 20000);
  assert.equal(await app.execute(`return ${APP_STORE} === undefined && window.__KESTOVAR_TEST_HOOKS__ === undefined`), true);
});

test("client navigation changes the route without reloading the page", async () => {
  await app.waitFor("return Boolean(window.next && window.next.router)");
  // Without a project the project route sends the user back home, by client navigation too.
  await app.execute("window.__kestovarMarker = 'kept'; window.next.router.push('/project/art');");
  await app.waitFor("return document.body.textContent.includes('You are not editing a Pack') && location.pathname === '/'");
  assert.equal(await app.execute("return window.__kestovarMarker"), "kept");
});

test("the window cannot be made smaller than 1280 x 800, and maximises", async () => {
  await app.request("POST", "/window/rect", { width: 800, height: 600 });
  // Whatever the request made the window manager do has landed once it has caught up.
  await windowManagerCaughtUp();
  const geometry = windowGeometry();
  assert.ok(geometry.width >= 1280 && geometry.height >= 800, JSON.stringify(geometry));
  const rect = await app.request("GET", "/window/rect");
  assert.ok(rect.width >= 1280 && rect.height >= 800, JSON.stringify(rect));
  assert.deepEqual(await app.invoke("plugin:window|is_maximized", { label: "main" }), { ok: true, value: false });
  await app.invoke("plugin:window|toggle_maximize", { label: "main" });
  await app.waitFor("return true");
  await waitFor(async () => (await app.invoke("plugin:window|is_maximized", { label: "main" })).value, { timeout: 5000, what: "the window maximised" }).catch(() => undefined);
  assert.deepEqual(await app.invoke("plugin:window|is_maximized", { label: "main" }), { ok: true, value: true });
});

test("navigation away from the application's own pages is refused", async () => {
  // The navigation asks the host in its timer's turn, before the later timer runs window.open; window.open waits
  // for the host's answer, which comes after the host has decided on the navigation.
  await app.evaluate(`
    location.href = "https://example.org/";
    await new Promise((later) => setTimeout(later, 0));
    window.open("https://example.org/", "_blank");
  `);
  assert.match(await app.request("GET", "/url"), /^kestovar:\/\/localhost\//);
  const handles = await app.request("GET", "/window/handles");
  assert.equal(handles.length, 1);
});

test("bring_to_front leaves a minimised window minimised", async () => {
  const minimised = async () => (await app.invoke("plugin:window|is_minimized", { label: "main" })).value;
  await app.invoke("plugin:window|minimize", { label: "main" });
  await waitFor(minimised, { timeout: 5000, what: "the window minimised" }).catch(() => undefined);
  assert.equal(await minimised(), true);
  assert.deepEqual(await app.invoke("bring_to_front"), { ok: true, value: null });
  // The window answers in turn, so bring_to_front has run before this answer; then the window manager has
  // handled what it asked for once it has caught up.
  await minimised();
  await windowManagerCaughtUp();
  assert.match(windowManagerState(), /_NET_WM_STATE_HIDDEN/);
  assert.equal(await minimised(), true);
  await app.invoke("plugin:window|unminimize", { label: "main" });
});
