// The package page in the real window: a run started from its button, followed through the waiting
// animation to the success screen, a failing run, and the build log in debug mode; screenshots of each
// state for a person to look at.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { launchApp } from "./driver.mjs";
import { answerSaveDialog, injectHarness } from "./packaging-support.mjs";
import { saveScreenshot } from "./screenshots.mjs";

let app;
let packages;

const heading = () => app.execute("return document.querySelector('main h1, h1')?.textContent ?? ''");
const pressButton = (text) =>
  app.execute("const b = [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === arguments[0]); b?.click(); return Boolean(b);", text);

// The pointer rests outside the page's buttons, so no screenshot shows a hover colour.
const parkPointer = () => execFileSync("xdotool", ["mousemove", "1", "790"]);

async function openPackageStep(packType, change = {}) {
  await app.execute("window.next.router.push('/')");
  await app.waitFor("return location.pathname === '/'");
  const { ok, error } = await app.evaluate("return await kv.openInApplication(args[0], args[1]);", packType, change);
  assert.ok(ok, error);
  await app.execute("window.next.router.push('/project/package/')");
  await app.waitFor("return location.pathname === '/project/package/' && [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Start Packaging')", 20000);
  parkPointer();
  await app.waitFor("return !document.querySelector('button:hover')");
}

before(async () => {
  app = await launchApp();
  packages = path.join(app.dataHome, "packages");
  mkdirSync(packages, { recursive: true });
  await app.waitFor("return document.querySelectorAll('[data-tile]').length === 6 && document.fonts.status === 'loaded'", 30000);
  await injectHarness(app);
});
after(async () => app?.close());

test("a run from the button shows its progress, then the success screen", async () => {
  await openPackageStep("world", { worldMegabytes: 60 });
  assert.equal(await heading(), "LET THE MAGIC BEGIN");
  assert.equal(await app.execute("return document.querySelector('[data-testid=build-logs]') === null"), true, "no build log without debug");
  await saveScreenshot(app, "package-ready");

  const archive = path.join(packages, "moon-base.zip");
  assert.ok(await pressButton("Start Packaging"));
  await answerSaveDialog(archive);
  parkPointer();
  await app.waitFor("return Boolean(document.querySelector('[role=status] p')?.textContent.trim())", 20000);
  assert.match(await heading(), /^Packaging\.\.\. /);
  await saveScreenshot(app, "package-in-progress");

  await app.waitFor("return document.querySelector('h1')?.textContent === 'Project packaged successfully'", 120000);
  assert.ok(existsSync(archive));
  assert.match(await app.execute("return document.querySelector('h1 + p').textContent"), /has been successfully packaged/);
  await saveScreenshot(app, "package-success");
});

test("a failing run names its problem and the build log in debug mode holds its lines", async () => {
  const { ok, error } = await app.evaluate("return await kv.setApplicationDebug(true);");
  assert.ok(ok, error);
  await openPackageStep("world", { withoutKeyArt: true });
  assert.ok(await pressButton("Start Packaging"));
  await app.waitFor("return document.body.textContent.includes('Key Art image not found') && document.querySelector('h1')?.textContent === 'LET THE MAGIC BEGIN'", 20000);
  assert.equal(await heading(), "LET THE MAGIC BEGIN");
  assert.equal(await app.execute("return [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Start Packaging').disabled"), false, "a failed run leaves Start usable");
  await saveScreenshot(app, "package-error");

  await app.execute("document.querySelector('[data-testid=build-logs] button[aria-expanded]').click()");
  await app.waitFor("return document.querySelectorAll('[data-testid=build-logs] li').length > 0");
  const rows = await app.execute("return [...document.querySelectorAll('[data-testid=build-logs] li')].map((row) => [row.firstChild.textContent, row.className])");
  assert.equal(rows[0][0], "00");
  assert.ok(rows.some(([, colour]) => colour.includes("text-red-400")), "an error row in red");
  await saveScreenshot(app, "package-build-logs");
  await app.evaluate("return await kv.setApplicationDebug(false);");
});
