// Packaging in the real window where the work tree or the run goes wrong: names that cannot all be unpacked on
// Windows or macOS refuse the package with a message naming them (in English and in Spanish), and a run killed
// while it writes leaves its part file in the chosen folder only until the next start.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readlinkSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { appBinary, freshDataHome } from "./driver.mjs";
import { answerSaveDialog, launchWithPageStore } from "./packaging-support.mjs";
import { framePainted, saveScreenshot } from "./screenshots.mjs";

// The store the page renders, as the harness finds it.
const APP_STORE = "window.__pageStore";

const DATA = "KestovarByVeltrane";
const TOAST = "return [...document.querySelectorAll('[data-sonner-toast]')].map((toast) => toast.textContent).join('\\n')";
const parkPointer = () => execFileSync("xdotool", ["mousemove", "1", "790"]);
// Presses Start Packaging, whatever the page's language.
const PRESS_START = `const label = ${APP_STORE}.getState().t("pack.startPackaging");
  const button = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === label); button?.click(); return Boolean(button);`;
const partFiles = (folder) => (existsSync(folder) ? readdirSync(folder).filter((name) => name.endsWith(".part")) : []);

async function waitUntil(check, what, timeoutMs) {
  const end = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

async function openPackageStep(app, change = {}) {
  const { ok, error } = await app.evaluate("return await kv.openInApplication('world', args[0]);", change);
  assert.ok(ok, error);
  await app.execute("window.next.router.push('/project/package/')");
  await app.waitFor(
    `return location.pathname === '/project/package/' && Boolean(${APP_STORE}.getState().project) && document.body.textContent.includes(${APP_STORE}.getState().t('pack.startPackaging'))`,
    20000,
  );
  parkPointer();
  return app.execute(`return ${APP_STORE}.getState().project.uuid`);
}

/** The application's own process among those its driver started. */
function applicationPid(app) {
  const group = execFileSync("ps", ["-o", "pid=", "-g", String(app.processGroup)])
    .toString()
    .trim()
    .split(/\s+/);
  const pid = group.find((candidate) => {
    try {
      return readlinkSync(`/proc/${candidate}/exe`) === path.resolve(appBinary);
    } catch {
      return false;
    }
  });
  assert.ok(pid, "the application's process is running");
  return Number(pid);
}

describe("a work tree whose names clash on other systems", () => {
  let app;
  let dataHome;
  before(async () => {
    dataHome = freshDataHome();
    app = await launchWithPageStore(dataHome);
  });
  after(async () => app?.close());

  test("is refused with a message naming the clashing files, in English and in Spanish", async () => {
    const packages = path.join(dataHome, "packages");
    mkdirSync(packages, { recursive: true });
    const uuid = await openPackageStep(app);
    const world = path.join(dataHome, DATA, "Projects", uuid, "out", "Content", "world_template");
    mkdirSync(path.join(world, "textures"), { recursive: true });
    for (const name of ["textures/Stone.png", "textures/stone.png", "CON", "caf\u00e9.txt", "cafe\u0301.txt"]) writeFileSync(path.join(world, name), name);

    const cases = [
      ["en", "The package file could not be written: some of its names would replace one another, or cannot be used, when the package is unpacked on Windows or macOS:"],
      ["es", "No se pudo escribir el archivo del paquete: algunos de sus nombres se reemplazarían entre sí, o no pueden usarse, al descomprimir el paquete en Windows o macOS:"],
    ];
    for (const [language, message] of cases) {
      await app.evaluate(`await ${APP_STORE}.getState().changeLanguage(args[0], false); return true;`, language);
      const archive = path.join(packages, `clash-${language}.zip`);
      assert.equal(await app.execute(PRESS_START), true);
      await answerSaveDialog(archive);
      parkPointer();
      await app.waitFor(`return (${TOAST.slice(7)}).includes(${JSON.stringify(message)})`, 120000);
      const shown = await app.execute(TOAST);
      const prefix = "Content/world_template/";
      // Each group of names that are one file stands together, in the order the folder lists them.
      for (const group of [["textures/Stone.png", "textures/stone.png"], ["CON"], ["caf\u00e9.txt", "cafe\u0301.txt"]]) {
        const named = [group, [...group].reverse()].map((names) => names.map((name) => prefix + name).join(" / "));
        assert.ok(
          named.some((names) => shown.includes(names)),
          `${language}: ${named[0]} in ${shown}`,
        );
      }
      await app.waitFor(`return !${APP_STORE}.getState().packagingRunning`, 60000);
      assert.equal(existsSync(archive), false, "no archive");
      assert.deepEqual(partFiles(packages), [], "no part file");
      assert.equal(await app.execute(`return ${APP_STORE}.getState().outputZipFile ?? null`), null);
      await framePainted(app);
      await saveScreenshot(app, `package-names-clash-${language}`);
      await app.execute("document.querySelectorAll('[data-sonner-toast] [data-close-button]').forEach((button) => button.click())");
      await app.waitFor("return document.querySelectorAll('[data-sonner-toast]').length === 0");
    }
    // The work tree keeps every file; renamed, it packages.
    assert.ok(existsSync(path.join(world, "textures", "Stone.png")) && existsSync(path.join(world, "textures", "stone.png")));
  });
});

test("a run killed while it writes leaves no part file after the next start", async () => {
  const dataHome = freshDataHome();
  const packages = path.join(dataHome, "packages");
  mkdirSync(packages, { recursive: true });
  let app = await launchWithPageStore(dataHome);
  try {
    await openPackageStep(app, { worldMegabytes: 100 });
    assert.equal(await app.execute(PRESS_START), true);
    await answerSaveDialog(path.join(packages, "moon-base.zip"));
    await waitUntil(() => partFiles(packages).length > 0, "the run's part file", 120000);
    process.kill(applicationPid(app), "SIGKILL");
  } finally {
    await app.close();
  }
  assert.equal(partFiles(packages).length, 1, "the killed run left its part file");
  assert.equal(existsSync(path.join(packages, "moon-base.zip")), false);

  app = await launchWithPageStore(dataHome);
  try {
    const records = path.join(dataHome, DATA, "Packaging runs");
    const recorded = () => (existsSync(records) ? readdirSync(records) : []);
    await waitUntil(() => partFiles(packages).length === 0 && recorded().length === 0, "the start to remove the part file and its record", 30000);
  } finally {
    await app.close();
  }
});
