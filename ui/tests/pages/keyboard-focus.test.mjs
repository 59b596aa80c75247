// The keyboard in Debian's Chromium over the static export at the window's smallest size: Tab keeps the
// focused control in sight inside every scroll box, every focused control shows the ring, every button
// has a name, and a project step scrolls in one box only.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { openPage, startBrowser } from "./app-page.mjs";

let browser;
before(async () => {
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

async function app() {
  const page = await openPage(browser, "/", { testHooks: true });
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.waitForSelector("[data-tile]", { timeout: 15000 });
  return page;
}

/**
 * What the user sees of the focused control (a hidden input shows through its label): whether it lies
 * inside every scroll box around it, and whether it, or a part of it, draws a ring.
 */
function focusedControl() {
  const focused = document.activeElement;
  if (!focused || focused === document.body) return null;
  const clipped = (element) => element && (getComputedStyle(element).clip !== "auto" || getComputedStyle(element).clipPath !== "none");
  const hidden = clipped(focused) || clipped(focused.parentElement);
  const shown = hidden ? (focused.closest("label") ?? focused) : focused;
  const box = shown.getBoundingClientRect();
  let inSight = true;
  for (let parent = shown.parentElement; parent; parent = parent.parentElement) {
    const style = getComputedStyle(parent);
    if (!["auto", "scroll", "hidden"].includes(style.overflowY)) continue;
    const frame = parent.getBoundingClientRect();
    if (box.top < frame.top - 1 || box.bottom > frame.bottom + 1) inSight = false;
  }
  const ringed = [shown, ...shown.querySelectorAll("*")].some((element) => {
    const style = getComputedStyle(element);
    return style.outlineStyle !== "none" && parseFloat(style.outlineWidth) >= 2 && style.outlineColor !== "rgba(0, 0, 0, 0)";
  });
  // Nothing fixed over it, such as the step bar at the foot of a project step.
  const atCentre = document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2);
  const uncovered = atCentre !== null && (shown.contains(atCentre) || atCentre.contains(shown));
  return { name: (focused.getAttribute("aria-label") || shown.textContent || focused.tagName).trim().slice(0, 40), inSight, ringed, uncovered };
}

/** Buttons, and controls in the role of one, that give assistive technology no name. */
function unnamedButtons() {
  return [...document.querySelectorAll('button, [role="button"], [role="tab"]')]
    .filter((element) => element.checkVisibility())
    .filter((element) => !element.getAttribute("aria-label") && !element.getAttribute("aria-labelledby") && !element.getAttribute("title") && element.textContent.trim() === "")
    .map((element) => element.outerHTML.slice(0, 120));
}

async function openProjectStep(page, packType, route) {
  await page.evaluate(async (packType) => {
    const state = window.__KESTOVAR_TEST_STORE__.getState();
    await state.createProject(packType);
    window.next.router.push(state.goForward());
  }, packType);
  await page.waitForSelector('[data-testid="project-frame"]');
  await page.evaluate((route) => window.next.router.push(route), route);
  await page.waitForFunction((route) => location.pathname === route, route);
}

describe("the keyboard", () => {
  test("Tab through Settings keeps every focused control in sight and ringed", async () => {
    const page = await app();
    try {
      await page.keyboard.press("Control+Comma");
      await page.waitForSelector('[role="dialog"] [role="tablist"]');
      const lost = [];
      const seen = new Set();
      for (let press = 0; press < 40; press++) {
        await page.keyboard.press("Tab");
        const control = await page.evaluate(focusedControl);
        if (!control) continue;
        seen.add(control.name);
        if (!control.inSight || !control.ringed) lost.push(control);
      }
      assert.ok(seen.size > 10, `Tab reached only ${[...seen].join(", ")}`);
      assert.deepEqual(lost, []);
    } finally {
      await page.close();
    }
  });

  test("Tab on the home page and through a project step rings every control, the step arrows too, none under the step bar", async () => {
    const page = await app();
    try {
      const unringed = [];
      const walk = async () => {
        for (let press = 0; press < 25; press++) {
          await page.keyboard.press("Tab");
          const control = await page.evaluate(focusedControl);
          if (control && (!control.ringed || !control.uncovered)) unringed.push(control);
        }
      };
      await walk();
      await openProjectStep(page, "add_on", "/project/addon/");
      await page.locator('button[aria-label="Next Step"]').focus();
      assert.equal((await page.evaluate(focusedControl)).ringed, true);
      await walk();
      assert.deepEqual(unringed, []);
    } finally {
      await page.close();
    }
  });

  test("every button has a name: the tiles, the step arrows, each dialog's close button", async () => {
    const page = await app();
    try {
      const unnamed = [];
      unnamed.push(...(await page.evaluate(unnamedButtons)));
      assert.deepEqual(await page.$$eval("[data-tile] button", (tiles) => tiles.map((tile) => tile.getAttribute("aria-label"))), [
        "Skin Pack",
        "World",
        "Dynamic Worlds",
        "Texture Pack",
        "Mashup",
        "Add-on",
      ]);
      await page.keyboard.press("Control+Comma");
      await page.waitForSelector('[role="dialog"] [role="tablist"]');
      unnamed.push(...(await page.evaluate(unnamedButtons)));
      await page.keyboard.press("Escape");
      await page.click('button:has-text("Import")');
      await page.waitForSelector('[role="dialog"]');
      unnamed.push(...(await page.evaluate(unnamedButtons)));
      await page.keyboard.press("Escape");
      await page.waitForSelector('[role="dialog"]', { state: "detached" });
      await openProjectStep(page, "add_on", "/project/addon/");
      unnamed.push(...(await page.evaluate(unnamedButtons)));
      assert.deepEqual(unnamed, []);
      assert.equal(await page.locator('button[aria-label="Previous Step"]').count(), 1);
    } finally {
      await page.close();
    }
  });
});

describe("scroll areas", () => {
  test("each project step scrolls in the frame alone", async () => {
    const page = await app();
    try {
      const scrolling = {};
      for (const [packType, route] of [
        ["add_on", "/project/addon/"],
        ["world", "/project/world/"],
        ["texture", "/project/texture-pack/"],
        ["add_on", "/project/art/"],
      ]) {
        await openProjectStep(page, packType, route);
        await page.waitForTimeout(500);
        scrolling[route] = await page.evaluate(() =>
          [...document.querySelectorAll("body *")]
            .filter((element) => ["auto", "scroll"].includes(getComputedStyle(element).overflowY) && element.scrollHeight > element.clientHeight + 1)
            .map((element) => element.dataset.testid ?? element.className.slice(0, 60)),
        );
      }
      for (const route of Object.keys(scrolling))
        assert.deepEqual(
          scrolling[route].filter((box) => box !== "project-frame"),
          [],
          route,
        );
    } finally {
      await page.close();
    }
  });
});
