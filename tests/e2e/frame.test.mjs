// The application frame in the real window: the start-up gate on a first start, the themes, and the
// page's crash reports enriched on their way through the host.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { freshDataHome, launchApp } from "./driver.mjs";
import { startLocalServer } from "../../ui/tests/support/loopback-server.mjs";

import { waitFor } from "../../ui/tests/support/wait-for.mjs";

test("a first start without a settings file opens the gate in the dark theme and writes the settings; a stored theme holds", async () => {
  const dataHome = freshDataHome();
  const app = await launchApp({ dataHome });
  try {
    await app.waitFor("return Boolean(document.querySelector('h1'))", 20000);
    assert.equal(await app.execute("return document.documentElement.className"), "dark");
    assert.equal(await app.execute("return getComputedStyle(document.body).backgroundColor"), "rgb(36, 50, 106)");
    const settings = path.join(dataHome, "KestovarByVeltrane", "settings.json");
    await waitFor(() => existsSync(settings), { timeout: 5000, what: "settings.json" });
    assert.equal(JSON.parse(readFileSync(settings, "utf8")).language, "en");
    await app.execute("localStorage.setItem('theme', 'light'); location.reload();");
    await app.waitFor("return document.documentElement.className === 'light' && Boolean(document.querySelector('h1'))", 20000);
  } finally {
    await app.close();
  }
});

test("a page error reaches the crash-report service enriched with the application's facts", async () => {
  const server = await startLocalServer((request) => (request.url.startsWith("/api/1/envelope/") ? { status: 200, body: "{}" } : undefined));
  const dsn = server.url.replace("http://", "http://0123456789abcdef0123456789abcdef@") + "/1";
  const app = await launchApp({ env: { KESTOVAR_SENTRY_DSN: dsn } });
  try {
    await app.waitFor("return Boolean(document.querySelector('h1')) && Boolean(window.Sentry)", 20000);
    await app.execute("setTimeout(() => { throw new Error('frame boom 51d0'); }, 0);");
    const body = await waitFor(() => server.requests.map((request) => request.body.toString()).find((text) => text.includes("frame boom 51d0")), {
      timeout: 30000,
      every: 200,
      what: "the page error's event",
    });
    const event = JSON.parse(body.split("\n").find((line) => line.includes("frame boom 51d0")));
    assert.ok(event, "the event arrived");
    assert.equal(event.release, "Kestovar By Veltrane@1.0.8");
    assert.equal(event.tags.os_platform, "linux");
    assert.equal(event.tags.app_version, "1.0.8");
    assert.equal(event.tags.language, "en");
    assert.deepEqual(Object.keys(event.contexts.app).sort(), ["app_name", "app_version", "shell_version"]);
    assert.equal(event.contexts.os.name, "linux");
    assert.equal(event.contexts.app_settings.delete_project_days, 5);
    assert.equal(event.contexts.current_project, undefined);
  } finally {
    await app.close();
    await server.close();
  }
});
