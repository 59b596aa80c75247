// Helpers of the art step's page tests: the exported page with the fake host bridge and a project open,
// images made here, and files dropped on an element as the web view delivers them.
import { writePsdBuffer } from "ag-psd";
import { encodeRgba } from "../../scripts/skin-art/png.mjs";
import { openPage } from "./app-page.mjs";
import { APP_STORE } from "../support/test-hooks.mjs";

/** A PNG of one colour (with a darker top-left quarter, so that scaling and order show). */
export function pngBytes(width, height, [r, g, b] = [60, 120, 200]) {
  const rgba = new Uint8Array(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const dark = x < width / 2 && y < height / 2 ? 0.6 : 1;
      rgba.set([r * dark, g * dark, b * dark, 255], (y * width + x) * 4);
    }
  }
  return encodeRgba(width, height, rgba);
}

/** A Photoshop document of one colour: three layers and the flattened composite. */
export function psdBytes(width, height, [r, g, b] = [200, 60, 30]) {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < data.length; i += 4) data.set([r, g, b, 255], i);
  const layer = (i) => ({ name: `layer ${i}`, imageData: { width, height, data } });
  return writePsdBuffer({ width, height, imageData: { width, height, data }, children: [0, 1, 2].map(layer) });
}

export const png = (name, width, height, colour) => ({ name, mimeType: "image/png", buffer: pngBytes(width, height, colour) });

/** The art step of a new project of `packType`, with the store reachable as `window.__store`. */
export async function openArtPage(browser, packType = "world", { storage = {} } = {}) {
  const page = await openPage(browser, "/", { storage, testHooks: true });
  await page.waitForFunction(() => Boolean(window.next?.router) && document.body.children.length > 0);
  await page.waitForFunction(`Boolean(window.__store = ${APP_STORE})`);
  await page.waitForFunction(() => window.__store.getState().loaded || window.__store.getState().isLanguageLoaded);
  await page.evaluate((type) => window.__store.getState().createProject(type), packType);
  await page.evaluate(() => window.next.router.push("/project/art"));
  await page.waitForSelector('[data-testid="art-step"]');
  return page;
}

/** The hidden file input that belongs to a drop zone (it follows the zone). */
export const inputOf = (zoneSelector) => `${zoneSelector} + input[type=file]`;

/** Drops files (name, mimeType, buffer) on the element, with the drag events a real drop brings. */
export async function dropFiles(page, selector, files) {
  const payload = files.map(({ name, mimeType, buffer }) => ({ name, mimeType, base64: Buffer.from(buffer).toString("base64") }));
  await page.evaluate(
    ([selector, payload]) => {
      const target = document.querySelector(selector);
      const transfer = new DataTransfer();
      for (const { name, mimeType, base64 } of payload) {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        transfer.items.add(new File([bytes], name, { type: mimeType }));
      }
      for (const type of ["dragenter", "dragover", "drop"]) {
        target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: transfer }));
      }
    },
    [selector, payload],
  );
}

/** The texts of the toasts shown. */
export const toastTexts = (page) => page.$$eval("[data-sonner-toast]", (toasts) => toasts.map((toast) => toast.textContent.trim()));
