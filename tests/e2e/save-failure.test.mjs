// A save on a full disk in the real window: the application data folder lies on a small tmpfs, which a file
// fills. File › Save then tells the reason in a toast, the old project.json stays whole, the edit stays in the
// store and the next save after space is freed writes it; quitting with the edit unsaved says so in its prompt.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { launchApp } from "./driver.mjs";
import { saveScreenshot, screenshotFolder } from "./screenshots.mjs";
import { click } from "./window-tools.mjs";
import { waitFor } from "../../ui/tests/support/wait-for.mjs";
import { APP_STORE } from "../../ui/tests/support/test-hooks.mjs";

const mountPoint = mkdtempSync(path.join(tmpdir(), "kestovar-small-disk-"));
const mounted = spawnSync("mount", ["-t", "tmpfs", "-o", "size=24m", "tmpfs", mountPoint]).status === 0;
const skip = mounted ? false : "a tmpfs cannot be mounted here (needs root)";

let app;
let uuid;
const filler = path.join(mountPoint, "filler");
const projectFile = () => path.join(mountPoint, "KestovarByVeltrane", "Projects", uuid, "project.json");
const nameOnDisk = () => JSON.parse(readFileSync(projectFile(), "utf8")).worldPack.world.texts[0].packName;

/** Fills the disk to its last byte. */
function fillTheDisk() {
  spawnSync("dd", ["if=/dev/zero", `of=${filler}`, "bs=64k"], {
    stdio: "ignore",
  });
}

const storeValue = async (expression) => (await app.evaluate(`return ${APP_STORE}.getState().${expression};`)).value;

async function rename(name) {
  await app.evaluate(`const store = ${APP_STORE};
    const project = store.getState().project;
    const world = { ...project.worldPack.world, texts: [{ ...project.worldPack.world.texts[0], packName: ${JSON.stringify(name)} }] };
    store.setState({ project: { ...project, worldPack: { ...project.worldPack, world } } });`);
}

async function saveFromTheFileMenu() {
  const saveShown = "return [...document.querySelectorAll('[role=menuitem]')].some((item) => item.textContent.startsWith('Save') || item.textContent.startsWith('Guardar'))";
  // The driver's click on the File menu is now and then not taken after a save's toast: it is clicked again.
  for (let tries = 3; ; tries--) {
    await click(app, "[data-testid=window-bar] button:nth-of-type(2)");
    try {
      await app.waitFor(saveShown, 3000);
      break;
    } catch (error) {
      if (tries === 1) throw error;
    }
  }
  await app.execute("[...document.querySelectorAll('[role=menuitem]')].find((item) => item.textContent.startsWith('Save') || item.textContent.startsWith('Guardar')).click()");
}

const toastWith = (text) =>
  app.waitFor(`return [...document.querySelectorAll('[data-sonner-toast][data-mounted=true]')].some((t) => t.textContent.includes(${JSON.stringify(text)}))`, 20000);

/** What a window of the host shows (its own dialogs too), as <name>.png (xwd and netpbm). */
function saveWindowImage(window, name) {
  const file = path.join(screenshotFolder, `${name}.png`);
  execFileSync("sh", ["-c", 'xwd -silent -id "$1" | xwdtopnm 2>/dev/null | pnmtopng > "$0"', file, window]);
  return file;
}

/** True once a window shows more than a few colours: GTK has drawn its content. */
function hasDrawn(window) {
  const pixels = execFileSync("sh", ["-c", 'xwd -silent -id "$0" | xwdtopnm 2>/dev/null', window]);
  return new Set(pixels.subarray(pixels.length / 2)).size > 16;
}

const visibleWindows = () => spawnSync("xdotool", ["search", "--onlyvisible", "--name", "^Kestovar By Veltrane$"]).stdout.toString().trim().split("\n").filter(Boolean);

/** Chooses Close in the window bar's menu and waits for the quit prompt, which bears the window's title. */
async function quitPrompt() {
  await click(app, "[data-testid=window-bar] button:nth-of-type(1)");
  await app.waitFor("return [...document.querySelectorAll('[role=menuitem]')].some((item) => item.textContent.includes('Ctr + Q'))");
  await app.execute("[...document.querySelectorAll('[role=menuitem]')].find((item) => item.textContent.includes('Ctr + Q')).click()");
  await waitFor(() => visibleWindows().length > 1, { timeout: 10000 });
  const [prompt] = visibleWindows().slice(-1);
  execFileSync("xdotool", ["windowactivate", "--sync", prompt]);
  await waitFor(() => hasDrawn(prompt), { timeout: 10000 });
  return prompt;
}

before(async () => {
  if (skip) return;
  app = await launchApp({ dataHome: mountPoint, testHooks: true });
  await app.waitFor(`return Boolean(${APP_STORE}?.getState().loadedSession)`, 20000);
  uuid = (await app.evaluate(`const project = await ${APP_STORE}.getState().createProject("world"); window.next.router.push("/project/art"); return project.uuid;`)).value;
  await rename("Saved name");
  await app.evaluate(`await ${APP_STORE}.getState().saveAllData();`);
  await app.waitFor("return Boolean(document.querySelector('[data-testid=art-step]'))");
});
after(async () => {
  await app?.close().catch(() => undefined);
  if (mounted) spawnSync("umount", [mountPoint]);
  rmSync(mountPoint, { recursive: true, force: true });
});

test("File › Save on a full disk tells why, keeps the edit and the old file, and saves once space is free", { skip }, async () => {
  assert.equal(nameOnDisk(), "Saved name");
  fillTheDisk();
  await rename("Edited name");
  await saveFromTheFileMenu();
  await toastWith("The project could not be saved: there is no space left on the disk.");
  await saveScreenshot(app, "save-failed-toast-en");
  assert.equal(nameOnDisk(), "Saved name");
  assert.equal(await storeValue("project.worldPack.world.texts[0].packName"), "Edited name");

  await app.evaluate(`await ${APP_STORE}.getState().changeLanguage("es", false);`);
  await saveFromTheFileMenu();
  await toastWith("No se pudo guardar el proyecto: no queda espacio en el disco.");
  await saveScreenshot(app, "save-failed-toast-es");

  rmSync(filler);
  await saveFromTheFileMenu();
  await waitFor(() => nameOnDisk() === "Edited name", { timeout: 20000 });
  assert.equal(await storeValue("saveFailure"), null);
});

test("quitting with an unsaved edit says so; cancel keeps the window, OK closes without the edit", { skip }, async () => {
  fillTheDisk();
  await rename("Never saved");
  await saveFromTheFileMenu();
  await app.waitFor(`return ${APP_STORE}.getState().saveFailure?.includes("(os error 28)")`, 20000);
  await toastWith("no queda espacio en el disco");
  saveWindowImage(await quitPrompt(), "save-failed-quit-prompt-es");
  execFileSync("xdotool", ["key", "Escape"]);
  await waitFor(() => visibleWindows().length === 1, { timeout: 10000 });
  assert.equal(await storeValue("project.worldPack.world.texts[0].packName"), "Never saved");

  await app.evaluate(`await ${APP_STORE}.getState().changeLanguage("en", false);`);
  saveWindowImage(await quitPrompt(), "save-failed-quit-prompt-en");
  execFileSync("xdotool", ["key", "Return"]);
  await waitFor(() => spawnSync("xdotool", ["search", "--name", "^Kestovar By Veltrane$"]).status !== 0, { timeout: 20000 });
  assert.equal(nameOnDisk(), "Edited name");
});
