// How the kit looks on the pages of the static export in Debian's Chromium: labels cut with an
// ellipsis in every language, the theme's borders, field messages in their own room, toasts in the
// application's font where they hide no control, and an opaque disabled Start.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { openPage, startBrowser } from "./app-page.mjs";
import { inputOf, png } from "./art-page-support.mjs";
import { APP_STORE } from "../support/test-hooks.mjs";

const APP_DATA = "/Users/tester/Library/Application Support/KestovarByVeltrane";
const shots = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../test-results/kit-look");
let browser;

before(async () => {
  mkdirSync(shots, { recursive: true });
  browser = await startBrowser();
});
after(async () => browser?.close());

const shoot = (page, name) => page.screenshot({ path: path.join(shots, `${name}.png`) });

/** The home page in `language`, on a window of the given size. */
async function homePage(language = "en", [width, height] = [1280, 800]) {
  const setUp = `(bridge) => bridge.fs.writeFile(${JSON.stringify(APP_DATA + "/settings.json")}, JSON.stringify({ language: ${JSON.stringify(language)} }))`;
  const page = await openPage(browser, "/", { bridge: { setUp }, testHooks: true });
  await page.setViewportSize({ width, height });
  await page.waitForSelector("[data-tile]", { timeout: 15000 });
  await page.waitForFunction(`Boolean(window.__store = ${APP_STORE})`);
  return page;
}

/** A project page of a new project of `packType`, reached through the page's own router. */
async function projectPage(packType, route, language = "en") {
  const page = await homePage(language);
  await page.evaluate((type) => window.__store.getState().createProject(type), packType);
  await page.evaluate((route) => window.next.router.push(route), route);
  await page.waitForURL(`**${route}`);
  await page.waitForSelector("[data-step-state]");
  return page;
}

/**
 * Buttons whose text leaves the button or is cut without an ellipsis. An ellipsis needs a block that
 * clips its own line: text cut by a flex box (the kit's button) is cut at both ends and shows none.
 */
function badlyCutLabels(page) {
  return page.evaluate(() => {
    const faults = [];
    for (const button of document.querySelectorAll("button")) {
      const box = button.getBoundingClientRect();
      if (box.width === 0 || getComputedStyle(button).visibility === "hidden") continue;
      const walker = document.createTreeWalker(button, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        if (!node.textContent.trim()) continue;
        const range = document.createRange();
        range.selectNodeContents(node);
        const text = range.getBoundingClientRect();
        if (text.left >= box.left - 0.5 && text.right <= box.right + 0.5) continue;
        let clip = node.parentElement;
        while (clip !== button && getComputedStyle(clip).overflowX === "visible") clip = clip.parentElement;
        const style = getComputedStyle(clip);
        const clipBox = clip.getBoundingClientRect();
        const label = node.textContent.trim();
        if (style.overflowX === "visible") faults.push(`"${label}" leaves its button`);
        else if (style.textOverflow !== "ellipsis" || /flex|grid/.test(style.display)) faults.push(`"${label}" is cut without an ellipsis`);
        else if (clipBox.left < box.left - 0.5 || clipBox.right > box.right + 0.5) faults.push(`"${label}" is clipped outside its button`);
      }
    }
    return faults;
  });
}

/** The label element of the button holding `text`: its box, its clipping and whether it is cut. */
const labelOf = (page, text) =>
  page.evaluate((text) => {
    const label = [...document.querySelectorAll("button *")].find((element) => element.childNodes.length === 1 && element.textContent === text);
    if (!label) return null;
    const style = getComputedStyle(label);
    const box = label.getBoundingClientRect();
    const button = label.closest("button").getBoundingClientRect();
    return { textOverflow: style.textOverflow, cut: label.scrollWidth > label.clientWidth, inside: box.left >= button.left && box.right <= button.right };
  }, text);

describe("labels", () => {
  for (const [language, start] of [
    ["en", "Select Pack Type to Begin"],
    ["es", "Selecciona un tipo de paquete para empezar"],
    ["fr", "Sélectionnez un type de pack pour commencer"],
  ]) {
    test(`on the home page in "${language}" no button label is cut without an ellipsis`, async () => {
      const page = await homePage(language);
      try {
        await page.waitForSelector(`button:has-text("${start.slice(0, 12)}")`);
        assert.deepEqual(await badlyCutLabels(page), []);
        const label = await labelOf(page, start);
        assert.ok(label, `the Start label "${start}" is shown`);
        assert.equal(label.inside, true);
        // The button grows with its label, in every language.
        assert.equal(label.cut, false, "the Start label is shown whole");
        await shoot(page, `home-${language}`);
      } finally {
        await page.close();
      }
    });
  }

  test("on the project pages in French no button label is cut without an ellipsis", async () => {
    for (const [packType, route] of [
      ["mashup", "/project/art/"],
      ["skin", "/project/skin-pack/"],
      ["world", "/project/world/"],
      ["texture", "/project/texture-pack/"],
      ["world", "/project/package/"],
    ]) {
      const page = await projectPage(packType, route, "fr");
      try {
        await page.waitForTimeout(200);
        assert.deepEqual(await badlyCutLabels(page), [], route);
      } finally {
        await page.close();
      }
    }
  });
});

describe("the disabled Start button", () => {
  for (const size of [
    [1536, 864],
    [1920, 1080],
    [1280, 800],
  ]) {
    test(`is opaque inactive gray at ${size.join(" × ")}, so nothing shows through it`, async () => {
      const page = await homePage("en", size);
      try {
        const look = await page.evaluate(() => {
          const button = [...document.querySelectorAll("button")].find((b) => b.textContent === "Select Pack Type to Begin");
          let opacity = 1;
          for (let element = button; element; element = element.parentElement) opacity *= Number(getComputedStyle(element).opacity);
          return { disabled: button.disabled, opacity, background: getComputedStyle(button).backgroundColor };
        });
        assert.deepEqual(look, { disabled: true, opacity: 1, background: "rgb(180, 183, 202)" });
        if (size[0] === 1536) await shoot(page, "home-1536");
      } finally {
        await page.close();
      }
    });
  }
});

/** The computed border widths (top, right, bottom, left) of the first element matching `selector`. */
const borderOf = (page, selector) =>
  page.$eval(selector, (element) => {
    const style = getComputedStyle(element);
    return [style.borderTopWidth, style.borderRightWidth, style.borderBottomWidth, style.borderLeftWidth].join(" ");
  });

/** Elements whose theme border class does not give the theme's width. */
const themeBordersMissing = (page) =>
  page.evaluate(() => {
    const faults = [];
    const sides = { "": ["Top", "Right", "Bottom", "Left"], x: ["Left", "Right"], y: ["Top", "Bottom"], t: ["Top"], r: ["Right"], b: ["Bottom"], l: ["Left"] };
    for (const element of document.querySelectorAll("[class*='border-']")) {
      for (const name of element.classList) {
        const match = /^border(?:-([xytrbl]))?-(thin|container)$/.exec(name);
        if (!match) continue;
        const width = match[2] === "thin" ? "4px" : "10px";
        for (const side of sides[match[1] ?? ""]) {
          const shown = getComputedStyle(element)[`border${side}Width`];
          if (shown !== width) faults.push(`${element.tagName.toLowerCase()}.${name}: ${side} ${shown}`);
        }
      }
    }
    return faults;
  });

describe("the theme's borders", () => {
  const FOUR = "4px 4px 4px 4px";

  test("the texture page: its button, its box and its icon picker", async () => {
    const page = await projectPage("texture", "/project/texture-pack/");
    try {
      await page.waitForSelector('[data-testid="textureIcon-picker"]');
      // The page is a column: its Load button, the box of its fields, the icon picker.
      const column = '[data-testid="textureIcon-picker"]';
      assert.equal(await borderOf(page, column), FOUR);
      assert.equal(await borderOf(page, `*:has(> ${column}) > div:nth-child(2)`), FOUR);
      assert.equal(await borderOf(page, `*:has(> ${column}) > button:first-child`), FOUR);
      assert.deepEqual(await themeBordersMissing(page), []);
      await shoot(page, "texture-page");
    } finally {
      await page.close();
    }
  });

  test("the world page: the part panels and their icon pickers", async () => {
    const page = await projectPage("world", "/project/world/");
    try {
      await page.waitForSelector('[data-testid="world-panel"]');
      for (const member of ["world", "behaviorPack", "resourcePack"]) {
        assert.equal(await borderOf(page, `[data-testid="${member}-panel"] > button`), FOUR, `${member} button`);
        assert.equal(await borderOf(page, `[data-testid="${member}-panel"] > div`), FOUR, `${member} box`);
      }
      assert.equal(await borderOf(page, '[data-testid$="Icon-picker"]'), FOUR);
      assert.deepEqual(await themeBordersMissing(page), []);
    } finally {
      await page.close();
    }
  });

  test("the skin page: the two-option switches", async () => {
    const page = await projectPage("skin", "/project/skin-pack/");
    try {
      await page.waitForSelector('[role="radiogroup"]');
      assert.equal(await borderOf(page, '[role="radiogroup"]'), FOUR);
      assert.equal(await page.$eval('[role="radiogroup"] [role="radio"]:nth-of-type(2)', (b) => getComputedStyle(b).borderLeftWidth), "4px");
      assert.deepEqual(await themeBordersMissing(page), []);
    } finally {
      await page.close();
    }
  });

  test("the art page: an art slot's picture", async () => {
    const page = await projectPage("world", "/project/art/");
    try {
      await page.setViewportSize({ width: 1280, height: 2400 });
      await page.setInputFiles(inputOf("#art-dropzone-keyArt"), [png("key.png", 1920, 1080)]);
      await page.waitForSelector('[data-slot="keyArt"] img', { timeout: 20000 });
      assert.equal(await borderOf(page, '[data-slot="keyArt"] img'), FOUR);
      assert.deepEqual(await themeBordersMissing(page), []);
    } finally {
      await page.close();
    }
  });
});

/** Visible controls whose box meets the box `box` (x, y, width, height), outside the element `except`. */
const controlsUnder = (page, box, except) =>
  page.evaluate(
    ([box, except]) => {
      const skip = except ? document.querySelector(except) : null;
      const meets = (r) => r.width > 0 && r.height > 0 && r.left < box.x + box.width && r.right > box.x && r.top < box.y + box.height && r.bottom > box.y;
      return [...document.querySelectorAll("button, input, textarea, select, a[href], [role=radio], [role=tab], [role=switch], [role=checkbox], [role=combobox]")]
        .filter((control) => !skip?.contains(control) && getComputedStyle(control).visibility !== "hidden" && meets(control.getBoundingClientRect()))
        .map((control) => `${control.tagName.toLowerCase()} "${(control.textContent || control.id || control.getAttribute("aria-label") || "").trim().slice(0, 40)}"`);
    },
    [box, except],
  );

describe("field messages", () => {
  test("the skin pack's name message takes its own room under the field and covers no control", async () => {
    const page = await projectPage("skin", "/project/skin-pack/");
    try {
      await page.fill("#skinPackName", "ab");
      const message = page.locator("text=The name must be 3-30 characters.");
      await message.waitFor();
      const box = await message.boundingBox();
      assert.deepEqual(await controlsUnder(page, box), []);
      const version = await page.locator("#skinPackVersion").boundingBox();
      const hit = await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.id, [version.x + version.width / 2, version.y + version.height / 2]);
      assert.equal(hit, "skinPackVersion", "Pack Version takes its own clicks");
      await page.click("#skinPackVersion");
      assert.equal(await page.evaluate(() => document.activeElement?.id), "skinPackVersion");
      await shoot(page, "skin-page-field-message");
    } finally {
      await page.close();
    }
  });
});

/**
 * Raises an error toast through the native menu's "Reset Project", refused without a project and
 * during packaging, and waits until the toast has settled in place.
 */
async function raiseToast(page) {
  await page.evaluate(() => {
    if (window.__store.getState().project) window.__store.setState({ packaging: true });
    window.__fakeBridge.emit("menu-action", "reset_project");
  });
  await page.waitForSelector("[data-sonner-toast][data-mounted=true]", { timeout: 10000 });
  await page.evaluate(() => window.__store.setState({ packaging: false }));
  return settledToastBox(page);
}

async function settledToastBox(page) {
  const toast = page.locator("[data-sonner-toast]").first();
  let last = null;
  for (;;) {
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
    const box = await toast.boundingBox();
    if (last && JSON.stringify(box) === JSON.stringify(last)) return box;
    last = box;
  }
}

describe("toasts", () => {
  test("use the application's font", async () => {
    const page = await homePage();
    try {
      await raiseToast(page);
      const fonts = await page.evaluate(() => ({
        toast: getComputedStyle(document.querySelector("[data-sonner-toast] [data-title]")).fontFamily,
        page: getComputedStyle(document.querySelector("h1")).fontFamily,
      }));
      assert.match(fonts.page, /catamaran/i);
      assert.equal(fonts.toast, fonts.page);
    } finally {
      await page.close();
    }
  });

  for (const [label, open] of [
    ["the home page", () => homePage()],
    ["the home page at 1920 × 1080", () => homePage("en", [1920, 1080])],
    ["the package page", () => projectPage("world", "/project/package/")],
    ["the skin page", () => projectPage("skin", "/project/skin-pack/")],
    ["the art page", () => projectPage("world", "/project/art/")],
  ]) {
    test(`hide no control of ${label}`, async () => {
      const page = await open();
      try {
        const box = await raiseToast(page);
        assert.deepEqual(await controlsUnder(page, box, "[data-sonner-toaster]"), []);
        if (label === "the package page") await shoot(page, "package-page-toast");
      } finally {
        await page.close();
      }
    });
  }

  test("of a packaging run hide neither Start Packaging nor the page's other controls", async () => {
    const page = await projectPage("world", "/project/package/");
    try {
      await page.click("button:has-text('Start Packaging')");
      await page.waitForSelector("[data-sonner-toast][data-mounted=true]", { timeout: 10000 });
      const box = await settledToastBox(page);
      assert.deepEqual(await controlsUnder(page, box, "[data-sonner-toaster]"), []);
    } finally {
      await page.close();
    }
  });
});
