// The road every new user walks, in Debian's Chromium with the fake host bridge: tiles, heading,
// Start, and the steps of each pack type and combination.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { openPage, startBrowser } from "./app-page.mjs";

let browser;
before(async () => {
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

const STEP = { art: "Art", skin: "Skin Pack", world: "World", dynamic: "Dynamic World", texture: "Texture Pack", addon: "Add-on", package: "LET THE MAGIC BEGIN" };
const ROUTE = {
  art: "/project/art/",
  skin: "/project/skin-pack/",
  world: "/project/world/",
  dynamic: "/project/dynamic/",
  texture: "/project/texture-pack/",
  addon: "/project/addon/",
  package: "/project/package/",
};

// Tiles chosen in order; the heading's pack type; the steps after the home step.
const ROADS = [
  [["skin"], "Skin", ["art", "skin", "package"]],
  [["world"], "World", ["art", "world", "package"]],
  [["dynamic_world"], "Dynamic World", ["art", "dynamic", "package"]],
  [["texture"], "Texture Pack", ["art", "texture", "package"]],
  [["add_on"], "Add-on", ["art", "addon", "package"]],
  [["mashup"], "Mashup", ["art", "skin", "world", "texture", "package"]],
  [["world", "skin"], "World + Skin", ["art", "skin", "world", "package"]],
  [["dynamic_world", "skin"], "Dynamic World + Skin", ["art", "skin", "dynamic", "package"]],
  [["texture", "skin"], "Texture + Skin", ["art", "skin", "texture", "package"]],
  [["world", "texture"], "World + Texture Pack", ["art", "world", "texture", "package"]],
  [["dynamic_world", "texture"], "Dynamic World + Texture Pack", ["art", "dynamic", "texture", "package"]],
  [["world", "skin", "texture"], "Mashup", ["art", "skin", "world", "texture", "package"]],
  [["dynamic_world", "texture", "skin"], "Mashup", ["art", "skin", "dynamic", "texture", "package"]],
];

const heading = (page) => page.textContent("h1");

for (const [tiles, type, steps] of ROADS) {
  test(`${tiles.join(" + ")} makes a ${type} project and walks its steps`, async () => {
    const page = await openPage(browser, "/", { bridge: { options: { os: { type: "linux", platform: "linux" } } } });
    try {
      await page.waitForSelector("[data-tile]", { timeout: 15000 });
      assert.equal(await page.isDisabled("text=Select Pack Type to Begin"), true);
      for (const tile of tiles) {
        await page.click(`[data-tile="${tile}"] button`);
        await page.waitForSelector(`[data-tile="${tile}"][data-active="true"]`);
      }
      await page.waitForFunction((text) => document.querySelector("h1")?.textContent === text, `Selected Pack Type: ${type}`);
      await page.click("button:has-text('Start')");
      await page.waitForURL("**/project/art/");
      const labels = await page.$$eval("[data-step-state]", (buttons) => buttons.map((b) => b.getAttribute("aria-label")));
      assert.deepEqual(
        labels,
        steps.map((step) => STEP[step]),
      );
      assert.equal((await heading(page)).trim(), "Art");
      const reached = [new URL(page.url()).pathname];
      for (let i = 1; i < steps.length; i++) {
        await page.locator("button:has(svg.lucide-chevrons-right)").click();
        await page.waitForURL(`**${ROUTE[steps[i]]}`);
        reached.push(new URL(page.url()).pathname);
      }
      assert.deepEqual(
        reached,
        steps.map((step) => ROUTE[step]),
      );
      assert.equal(await page.locator("button:has(svg.lucide-chevrons-right)").isDisabled(), true);
      await page.locator("button:has(svg.lucide-chevrons-left)").click();
      await page.waitForURL(`**${ROUTE[steps[steps.length - 2]]}`);
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
    }
  });
}

test("choosing the only active tile discards the project; after Start the delete-project prompt asks first", async () => {
  const page = await openPage(browser, "/", { bridge: { options: {} } });
  try {
    await page.waitForSelector("[data-tile]", { timeout: 15000 });
    await page.click('[data-tile="add_on"] button');
    await page.waitForSelector('[data-tile="add_on"][data-active="true"]');
    assert.equal(await page.locator("[data-tile] button:disabled").count(), 5);
    await page.click('[data-tile="add_on"] button');
    await page.waitForFunction(() => document.querySelector("h1")?.textContent === "Kestovar");
    await page.click('[data-tile="world"] button');
    await page.click("button:has-text('Start')");
    await page.waitForURL("**/project/art/");
    await page.locator("button:has(svg.lucide-chevrons-left)").click();
    await page.waitForURL((url) => url.pathname === "/");
    await page.click('[data-tile="world"] button');
    await page.waitForSelector("text=Would you like to save the unfinished project");
    await page.keyboard.press("Escape");
    await page.waitForSelector("text=Would you like to save the unfinished project", { state: "detached" });
    assert.equal(await heading(page), "Selected Pack Type: World");
    await page.click('[data-tile="world"] button');
    await page.click("button:has-text('Continue')");
    await page.waitForFunction(() => document.querySelector("h1")?.textContent === "Kestovar");
  } finally {
    await page.close();
  }
});
