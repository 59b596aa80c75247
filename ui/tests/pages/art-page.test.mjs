// The art step page of the static export in Debian's Chromium, with the fake host bridge and a project
// open: slots, uploads and refusals as toasts, favourites, reordering by drag, the preview, the
// panorama, the tips and the drop zone.
import assert from "node:assert/strict";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";
import { startBrowser } from "./app-page.mjs";
import { dropFiles, inputOf, openArtPage, png, psdBytes, toastTexts } from "./art-page-support.mjs";

let browser;
const shots = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../test-results/art-page");

before(async () => {
  browser = await startBrowser();
});
after(async () => browser?.close());

async function artPage(packType = "world") {
  const page = await openArtPage(browser, packType);
  await page.setViewportSize({ width: 1280, height: 3200 });
  return page;
}

const arts = (page) =>
  page.evaluate(() => {
    const { arts } = window.__store.getState().project;
    const name = (art) => art && { name: art.file?.name, type: art.file?.type, favorite: art.favorite };
    return { ...Object.fromEntries(Object.entries(arts).map(([slot, art]) => [slot, Array.isArray(art) ? art.map(name) : name(art)])) };
  });

async function waitForToast(page, text) {
  await page.waitForFunction((wanted) => [...document.querySelectorAll("[data-sonner-toast]")].some((t) => t.textContent.includes(wanted)), text);
}

const psd = (width, height, name = "Art.psd") => ({ name, mimeType: "", buffer: psdBytes(width, height) });

describe("slots", () => {
  test("a skin pack shows only the key art and partner art; other types show all five parts", async () => {
    const skin = await artPage("skin");
    const slotsOf = (page) => page.$$eval("[data-slot]", (slots) => slots.map((slot) => slot.dataset.slot));
    assert.deepEqual(await slotsOf(skin), ["keyArt", "partnerArt"]);
    await skin.close();
    const world = await artPage("world");
    assert.deepEqual(await slotsOf(world), ["keyArt", "partnerArt", "packIcon", "marketingArts", "panorama"]);
    await world.close();
  });

  test("key art: the select button opens the file dialog, a fitting image shows, a wrong one is refused by toast", async () => {
    const page = await artPage();
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Select Key Art" }).click();
    const dialog = await chooser;
    assert.equal(dialog.isMultiple(), true);
    assert.equal(await page.getAttribute(inputOf("#art-dropzone-keyArt"), "accept"), ".png, .jpg, .jpeg, .psd");
    await dialog.setFiles([png("small.png", 1280, 720)]);
    await waitForToast(page, "Image must be 1920 x 1080px");
    assert.equal((await arts(page)).keyArt, null);

    await page.setInputFiles(inputOf("#art-dropzone-keyArt"), [png("key.png", 1920, 1080)]);
    await page.waitForSelector('[data-slot="keyArt"] img');
    assert.deepEqual((await arts(page)).keyArt, { name: "key.jpg", type: "image/jpeg", favorite: undefined });
    assert.equal(await page.getAttribute('[data-slot="keyArt"] img', "draggable"), "false");
    await page.getByRole("button", { name: "Delete Key Art" }).click();
    await page.waitForSelector("#art-dropzone-keyArt");
    assert.equal((await arts(page)).keyArt, null);
    await page.close();
  });

  test("a Photoshop document dropped on the key art is flattened and then tested for 1920 x 1080", async () => {
    const page = await artPage();
    await dropFiles(page, "#art-dropzone-keyArt", [psd(1280, 720, "Small.psd")]);
    await waitForToast(page, "Image must be 1920 x 1080px");
    await dropFiles(page, "#art-dropzone-keyArt", [{ name: "broken.psd", mimeType: "", buffer: Buffer.from("8BPS not really") }]);
    await waitForToast(page, "Error while importing PSD file");
    await dropFiles(page, "#art-dropzone-keyArt", [psd(1920, 1080, "Key Art.PSD")]);
    await page.waitForSelector('[data-slot="keyArt"] img');
    assert.deepEqual((await arts(page)).keyArt, { name: "Key Art.jpg", type: "image/jpeg", favorite: undefined });
    await page.close();
  });

  test("a file whose type is not its extension's is dropped, with the formats named when nothing is left", async () => {
    const page = await artPage();
    await dropFiles(page, "#art-dropzone-partnerArt", [{ ...png("photo.png", 1920, 1080), mimeType: "image/jpeg" }]);
    await waitForToast(page, "Only following file formats are acceptable: png, jpg, jpeg, psd");
    assert.equal((await arts(page)).partnerArt, null);
    await page.close();
  });

  test("the zone shows files dragged over it, and files dropped beside a zone are not opened", async () => {
    const page = await artPage();
    const zone = "#art-dropzone-keyArt";
    const fire = (selector, type) =>
      page.evaluate(
        ([selector, type]) => {
          const event = new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: new DataTransfer() });
          document.querySelector(selector).dispatchEvent(event);
          return event.defaultPrevented;
        },
        [selector, type],
      );
    await fire(zone, "dragenter");
    await page.waitForSelector(`${zone} [data-testid="drop-zone-overlay"]`);
    assert.match(await page.getAttribute(zone, "class"), /border-black/);
    await fire(`${zone} [data-testid="drop-zone-overlay"]`, "dragleave");
    await page.waitForSelector(`${zone} [data-testid="drop-zone-overlay"]`, { state: "detached" });
    assert.doesNotMatch(await page.getAttribute(zone, "class"), /border-black/);
    assert.equal(await fire("body", "drop"), true, "a drop beside the zone has its default prevented");
    assert.equal(await fire("body", "dragover"), true);
    await page.close();
  });
});

describe("screenshots", () => {
  const tileSources = (page) => page.$$eval("[data-tile] img", (images) => images.map((image) => image.src));

  test("three screenshots of which one is 1280 x 720 add two tiles and one toast", async () => {
    const page = await artPage();
    await page.setInputFiles(inputOf("[data-add-cell] button"), [png("a.png", 1920, 1080), png("b.png", 1280, 720), png("c.png", 1920, 1080)]);
    await page.waitForFunction(() => document.querySelectorAll("[data-tile]").length === 2);
    await waitForToast(page, "Image must be 1920 x 1080px");
    assert.equal((await toastTexts(page)).filter((text) => text.includes("Image must be")).length, 1);
    assert.deepEqual(await page.$$eval("[data-tile] img", (images) => images.map((image) => image.alt)), ["Marketing Art N°1", "Marketing Art N°2"]);
    await page.close();
  });

  test("an eleventh favourite is refused; taking one back lets another in", async () => {
    const page = await artPage();
    const shots = Array.from({ length: 11 }, (_, i) => png(`s${i}.png`, 1920, 1080, [20 * i, 100, 200]));
    await page.setInputFiles(inputOf("[data-add-cell] button"), shots);
    await page.waitForFunction(() => document.querySelectorAll("[data-tile]").length === 11);
    const favourites = async () => (await arts(page)).marketingArts.map((art) => art.favorite);
    assert.deepEqual(await favourites(), [...Array(10).fill(true), false]);
    assert.equal(await page.$$eval("[data-favourite-badge]", (badges) => badges.length), 10);
    await page.locator('[data-tile="10"]').getByRole("button", { name: "Favorite" }).click();
    await waitForToast(page, "You can only mark 10 screenshots as favorite");
    assert.deepEqual(await favourites(), [...Array(10).fill(true), false]);
    await page.locator('[data-tile="0"]').getByRole("button", { name: "Unfavorite" }).click();
    await page.locator('[data-tile="10"]').getByRole("button", { name: "Favorite" }).click();
    await page.waitForFunction(() => window.__store.getState().project.arts.marketingArts[10].favorite);
    assert.deepEqual(await favourites(), [false, ...Array(9).fill(true), true]);
    await page.close();
  });

  test("dragging the third tile onto the first gives the order 3, 1, 2 in the grid and in the project", async () => {
    const page = await artPage();
    await page.setInputFiles(
      inputOf("[data-add-cell] button"),
      [0, 1, 2].map((i) => png(`m${i}.png`, 1920, 1080, [80 * i, 60, 60])),
    );
    await page.waitForFunction(() => document.querySelectorAll("[data-tile]").length === 3);
    const [first, , third] = await tileSources(page);
    const names = async () => (await arts(page)).marketingArts.map((art) => art.name);
    const from = await page.locator('[data-tile="2"] img').boundingBox();
    const to = await page.locator('[data-tile="0"] img').boundingBox();
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    await page.waitForTimeout(250); // held past the activation delay
    await page.mouse.move(to.x + to.width / 2, to.y + to.height / 2, { steps: 12 });
    await page.mouse.up();
    await page.waitForFunction(() => window.__store.getState().project.arts.marketingArts[0].file.name === "m2.jpg");
    assert.deepEqual(await names(), ["m2.jpg", "m0.jpg", "m1.jpg"]);
    const sources = await tileSources(page);
    assert.equal(sources[0], third);
    assert.equal(sources[1], first);
    await page.close();
  });

  /** Three screenshots v0 to v2 on a new art page, the preview opened by a click on the tile `index`. */
  async function previewOf(index) {
    const page = await artPage();
    await page.setInputFiles(
      inputOf("[data-add-cell] button"),
      [0, 1, 2].map((i) => png(`v${i}.png`, 1920, 1080)),
    );
    await page.waitForFunction(() => document.querySelectorAll("[data-tile]").length === 3);
    const sources = await tileSources(page);
    await page.locator(`[data-tile="${index}"] img`).click();
    const zoomed = page.locator('img[alt="Zoomed"]');
    await zoomed.waitFor();
    return { page, sources, zoomed };
  }
  const previewShows = (page, source) => page.waitForFunction((src) => document.querySelector('img[alt="Zoomed"]')?.src === src, source);

  test("a click on a tile's image opens the preview on it; the arrow keys page through all screenshots", async () => {
    const { page, sources, zoomed } = await previewOf(1);
    assert.equal(await zoomed.getAttribute("src"), sources[1]);
    await page.keyboard.press("ArrowRight");
    await previewShows(page, sources[2]);
    await page.keyboard.press("Escape");
    await zoomed.waitFor({ state: "detached" });
    // A short click is no drag: nothing moved.
    assert.deepEqual(
      (await arts(page)).marketingArts.map((art) => art.name),
      ["v0.jpg", "v1.jpg", "v2.jpg"],
    );
    await page.close();
  });

  test("the preview under a second dialog still pages with the arrow keys; Escape then closes both", async () => {
    const { page, sources } = await previewOf(0);
    await page.keyboard.press("Control+,");
    await page.waitForFunction(() => document.querySelectorAll('[role="dialog"]').length === 2);
    await page.keyboard.press("ArrowRight");
    await previewShows(page, sources[1]);
    await page.screenshot({ path: path.join(shots, "preview-under-settings.png") });
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.querySelectorAll('[role="dialog"]').length === 0);
    await page.close();
  });
});

describe("panorama and tips", () => {
  test("the panorama opens on its middle; dragging 100 px to the right scrolls 150 px to the left and fades the hint", async () => {
    const page = await artPage();
    await page.setInputFiles(inputOf("#panorama-dropzone"), [png("pano.png", 2053, 450)]);
    const frame = page.locator("[data-panorama-frame]");
    await frame.waitFor();
    const middle = await frame.evaluate((el) => ({ at: el.scrollLeft, middle: (el.scrollWidth - el.clientWidth) / 2 }));
    assert.ok(Math.abs(middle.at - middle.middle) <= 1, JSON.stringify(middle));
    assert.equal(await page.locator("#drag-to-move").evaluate((el) => getComputedStyle(el).opacity), "1");
    const box = await frame.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 + 100, box.y + box.height / 2, { steps: 5 });
    await page.mouse.up();
    const scrolled = await frame.evaluate((el) => el.scrollLeft);
    assert.ok(Math.abs(middle.at - scrolled - 150) <= 1, `${middle.at} -> ${scrolled}`);
    await page.waitForFunction(() => getComputedStyle(document.getElementById("drag-to-move")).opacity === "0");
    await page.getByRole("button", { name: "Delete Panorama" }).click();
    await page.waitForSelector("#panorama-dropzone");
    await page.close();
  });

  test("a tip closed by its cross or by Show me stays closed", async () => {
    const page = await artPage();
    const tips = () => page.$$eval("[data-tip]", (found) => found.map((tip) => tip.dataset.tip));
    assert.deepEqual(await tips(), ["art.keyart", "art.partnerart", "art.packIcon"]);
    await page.locator('[data-tip="art.keyart"]').getByRole("button", { name: "Close" }).click();
    await page.locator('[data-tip="art.partnerart"]').getByRole("button", { name: "Show me" }).click();
    assert.deepEqual(await tips(), ["art.packIcon"]);
    const stored = await page.evaluate(() => localStorage.getItem("tips-storage"));
    assert.match(stored, /art\.keyart/);
    assert.match(stored, /art\.partnerart/);
    await page.close();
  });
});
