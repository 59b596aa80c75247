// The window bar, the home page and the project frame in the real window under openbox: one menu row,
// native accelerators, dragging, the window controls; screenshots of the pages for a person to look at.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchApp } from "./driver.mjs";
import { saveScreenshot } from "./screenshots.mjs";
import { click as clickIn, waitUntil, windowId, xdotool } from "./window-tools.mjs";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let app;

const click = (selector) => clickIn(app, selector);
const invoke = async (command) => (await app.invoke(command, { label: "main" })).value;

before(async () => {
  app = await launchApp();
  await app.waitFor("return document.querySelectorAll('[data-tile]').length === 6 && document.fonts.status === 'loaded'", 20000);
});
after(async () => {
  await app?.close();
});

test("the window shows one menu row, the page's own bar", async () => {
  const rect = await app.request("GET", "/window/rect");
  const inner = await app.execute("return window.innerHeight");
  assert.ok(rect.height - inner < 10, `window ${rect.height}, page ${inner}`);
  assert.equal(await app.execute("return document.querySelector('[data-testid=window-bar]').getBoundingClientRect().top"), 0);
  assert.deepEqual(await app.execute("return [...document.querySelectorAll('[data-testid=window-bar] button')].map((b) => b.textContent).filter(Boolean)"), ["File", "Edit", "Help"]);
  await saveScreenshot(app, "bar-home-dark");
});

test("a native accelerator reaches its page action", async () => {
  await click('[data-tile="skin"] button');
  await app.waitFor("return document.querySelector('h1')?.textContent === 'Selected Pack Type: Skin'");
  await sleep(1700);
  await saveScreenshot(app, "bar-home-skin-chosen");
  await click("button.min-w-32");
  await app.waitFor("return location.pathname === '/project/art/'");
  await sleep(500);
  await saveScreenshot(app, "bar-project-art-dark");
  xdotool("windowactivate", "--sync", windowId());
  xdotool("key", "ctrl+e");
  await app.waitFor("return location.pathname === '/project/package/'");
  await saveScreenshot(app, "bar-project-package-dark");
});

test("dragging the bar moves the window", async () => {
  await invoke("plugin:window|show");
  const before = await app.request("GET", "/window/rect");
  const id = windowId();
  xdotool("windowactivate", "--sync", id);
  // A point of the strip between the menus and the controls.
  xdotool("mousemove", "--window", id, "640", "20");
  xdotool("mousedown", "1");
  await sleep(200);
  xdotool("mousemove_relative", "--", "60", "40");
  await sleep(200);
  xdotool("mousemove_relative", "--", "60", "40");
  await sleep(200);
  xdotool("mouseup", "1");
  await waitUntil(async () => {
    const now = await app.request("GET", "/window/rect");
    return now.x !== before.x || now.y !== before.y;
  });
});

test("a double click on the bar toggles maximise every time, and restores", async () => {
  const id = windowId();
  xdotool("windowactivate", "--sync", id);
  let maximised = await invoke("plugin:window|is_maximized");
  // Each double click at its own point of the strip, so that no press counts into the one before.
  for (const x of ["600", "680", "760"]) {
    xdotool("mousemove", "--window", id, x, "20");
    xdotool("click", "--repeat", "2", "--delay", "80", "1");
    const wanted = !maximised;
    await waitUntil(async () => (await invoke("plugin:window|is_maximized")) === wanted);
    maximised = wanted;
    if (maximised) await app.waitFor("return window.innerWidth === screen.width");
  }
  await saveScreenshot(app, "bar-double-click-maximised");
  await invoke("plugin:window|unmaximize");
  await waitUntil(async () => !(await invoke("plugin:window|is_maximized")));
});

test("the controls maximise, restore and minimise the window; full screen answers too", async () => {
  await click('[data-control="maximize"]');
  await waitUntil(() => invoke("plugin:window|is_maximized"));
  await app.waitFor("return document.querySelector('[data-control=maximize] svg').getAttribute('viewBox') === '0 0 10 11'");
  await click('[data-control="maximize"]');
  await waitUntil(async () => !(await invoke("plugin:window|is_maximized")));
  await app.waitFor("return document.querySelector('[data-control=maximize] svg').getAttribute('viewBox') === '0 0 10 10'");
  // A real click, as the user's: the driver's own click waits for the page to take it after the window has gone,
  // which a minimised window may never do.
  const [x, y] = await app.execute(
    "const box = document.querySelector('[data-control=minimize]').getBoundingClientRect(); return [box.x + box.width / 2, box.y + box.height / 2].map(Math.round);",
  );
  xdotool("mousemove", "--window", windowId(), String(x), String(y));
  xdotool("click", "1");
  await waitUntil(() => invoke("plugin:window|is_minimized"));
  await invoke("plugin:window|show");
  // Full screen, which no control of the bar uses, answers for the page as well.
  await app.invoke("plugin:window|set_fullscreen", { label: "main", value: true });
  await waitUntil(() => invoke("plugin:window|is_fullscreen"));
  await app.invoke("plugin:window|set_fullscreen", { label: "main", value: false });
  await waitUntil(async () => !(await invoke("plugin:window|is_fullscreen")));
});

test("screenshots of a dialog, a toast and the light theme", async () => {
  await app.execute("window.next.router.push('/')");
  await app.waitFor("return document.querySelectorAll('[data-tile]').length === 6");
  await click('[data-tile="skin"] button');
  await app.waitFor("return document.body.textContent.includes('Would you like to save the unfinished project')");
  await sleep(400);
  await saveScreenshot(app, "bar-dialog-delete-project");
  await click("button.h-12.flex-1");
  await app.waitFor("return document.querySelector('h1')?.textContent === 'Kestovar'");
  await click("[data-testid=window-bar] button:nth-of-type(2)");
  await app.waitFor("return document.body.textContent.includes('Reset Project')");
  await sleep(300);
  await saveScreenshot(app, "bar-file-menu");
  await app.execute("[...document.querySelectorAll('[role=menuitem]')].find((item) => item.textContent === 'Reset Project').click()");
  await app.waitFor("return document.body.textContent.includes('Missing Project')");
  await sleep(400);
  await saveScreenshot(app, "bar-toast-missing-project");
  await app.execute("localStorage.setItem('theme', 'light'); location.reload();");
  await app.waitFor("return document.documentElement.className === 'light' && document.querySelectorAll('[data-tile]').length === 6", 20000);
  await sleep(500);
  await saveScreenshot(app, "bar-home-light");
  await click('[data-tile="world"] button');
  await app.waitFor("return document.querySelector('h1')?.textContent === 'Selected Pack Type: World'");
  await click("button.min-w-32");
  await app.waitFor("return location.pathname === '/project/art/'");
  await click("button:has(svg.lucide-chevrons-right)");
  await app.waitFor("return location.pathname === '/project/world/' && document.body.textContent.includes('Add Skin Pack')");
  await sleep(500);
  await saveScreenshot(app, "bar-project-world-light");
});
