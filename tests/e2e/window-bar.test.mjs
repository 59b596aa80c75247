// The window bar, the home page and the project frame in the real window under openbox: one menu row,
// native accelerators, dragging, the window controls; screenshots of the pages for a person to look at.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchApp } from "./driver.mjs";
import { framePainted, saveScreenshot } from "./screenshots.mjs";
import { click as clickIn, windowId, xdotool } from "./window-tools.mjs";
import { waitFor } from "../../ui/tests/support/wait-for.mjs";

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
  // The chosen tile plays its frames once and rests on the last.
  await app.waitFor("return document.querySelector('[data-tile=\"skin\"] canvas')?.dataset.frame === '23'");
  await saveScreenshot(app, "bar-home-skin-chosen");
  await click("button.min-w-32");
  await app.waitFor("return location.pathname === '/project/art/' && Boolean(document.querySelector('[data-testid=art-step]')) && document.fonts.status === 'loaded'");
  await framePainted(app);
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
  // The press reaches the page and the host before openbox takes the drag: move on until the window follows.
  await waitFor(
    async () => {
      xdotool("mousemove_relative", "--", "12", "8");
      const now = await app.request("GET", "/window/rect");
      return now.x !== before.x || now.y !== before.y;
    },
    { what: "the window to follow the dragged pointer" },
  );
  xdotool("mouseup", "1");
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
    await waitFor(async () => (await invoke("plugin:window|is_maximized")) === wanted, { what: `maximised ${wanted}` });
    maximised = wanted;
    if (maximised) await app.waitFor("return window.innerWidth === screen.width");
  }
  await saveScreenshot(app, "bar-double-click-maximised");
  await invoke("plugin:window|unmaximize");
  await waitFor(async () => !(await invoke("plugin:window|is_maximized")), { what: "the window restored" });
});

test("the controls maximise, restore and minimise the window; full screen answers too", async () => {
  await click('[data-control="maximize"]');
  await waitFor(() => invoke("plugin:window|is_maximized"), { what: "the window maximised" });
  await app.waitFor("return document.querySelector('[data-control=maximize] svg').getAttribute('viewBox') === '0 0 10 11'");
  await click('[data-control="maximize"]');
  await waitFor(async () => !(await invoke("plugin:window|is_maximized")), { what: "the window restored" });
  await app.waitFor("return document.querySelector('[data-control=maximize] svg').getAttribute('viewBox') === '0 0 10 10'");
  // A real click, as the user's: the driver's own click waits for the page to take it after the window has gone,
  // which a minimised window may never do.
  const [x, y] = await app.execute(
    "const box = document.querySelector('[data-control=minimize]').getBoundingClientRect(); return [box.x + box.width / 2, box.y + box.height / 2].map(Math.round);",
  );
  xdotool("mousemove", "--window", windowId(), String(x), String(y));
  xdotool("click", "1");
  await waitFor(() => invoke("plugin:window|is_minimized"), { what: "the window minimised" });
  await invoke("plugin:window|show");
  // Full screen, which no control of the bar uses, answers for the page as well.
  await app.invoke("plugin:window|set_fullscreen", { label: "main", value: true });
  await waitFor(() => invoke("plugin:window|is_fullscreen"), { what: "full screen" });
  await app.invoke("plugin:window|set_fullscreen", { label: "main", value: false });
  await waitFor(async () => !(await invoke("plugin:window|is_fullscreen")), { what: "full screen left" });
});

test("screenshots of a dialog, a toast and the light theme", async () => {
  await app.execute("window.next.router.push('/')");
  await app.waitFor("return document.querySelectorAll('[data-tile]').length === 6");
  await click('[data-tile="skin"] button');
  await app.waitFor("return document.querySelector('[role=dialog], [role=alertdialog]')?.textContent.includes('Would you like to save the unfinished project')");
  await saveScreenshot(app, "bar-dialog-delete-project");
  await click("button.h-12.flex-1");
  await app.waitFor("return document.querySelector('h1')?.textContent === 'Kestovar'");
  await click("[data-testid=window-bar] button:nth-of-type(2)");
  await app.waitFor("return document.querySelector('[role=menu]')?.textContent.includes('Reset Project')");
  await saveScreenshot(app, "bar-file-menu");
  await app.execute("[...document.querySelectorAll('[role=menuitem]')].find((item) => item.textContent === 'Reset Project').click()");
  await app.waitFor("return [...document.querySelectorAll('[data-sonner-toast][data-mounted=true]')].some((toast) => toast.textContent.includes('Missing Project'))");
  await saveScreenshot(app, "bar-toast-missing-project");
  await app.execute("localStorage.setItem('theme', 'light'); location.reload();");
  await app.waitFor("return document.documentElement.className === 'light' && document.querySelectorAll('[data-tile]').length === 6 && document.fonts.status === 'loaded'", 20000);
  await framePainted(app);
  await saveScreenshot(app, "bar-home-light");
  await click('[data-tile="world"] button');
  await app.waitFor("return document.querySelector('h1')?.textContent === 'Selected Pack Type: World'");
  await click("button.min-w-32");
  await app.waitFor("return location.pathname === '/project/art/'");
  await click("button:has(svg.lucide-chevrons-right)");
  await app.waitFor("return location.pathname === '/project/world/' && document.body.textContent.includes('Add Skin Pack') && document.fonts.status === 'loaded'");
  await framePainted(app);
  await saveScreenshot(app, "bar-project-world-light");
});
