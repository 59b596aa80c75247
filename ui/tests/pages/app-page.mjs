// A page of the static export in Debian's Chromium, optionally with the fake host bridge, cut off from
// every outside address.
import { serveExport } from "./export-server.mjs";
import { launchChromium } from "./browser.mjs";
import { fakeBridgeScript } from "./fake-bridge-script.mjs";
import { TEST_HOOKS_FLAG } from "../support/test-hooks.mjs";
import path from "node:path";
import { fileURLToPath } from "node:url";

export const exportRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../out");

export async function startBrowser() {
  const server = await serveExport(exportRoot);
  const context = await launchChromium();
  return {
    server,
    context,
    async close() {
      await context.close();
      await server.close();
    },
  };
}

/**
 * Opens `route` in a new page. `bridge`: false for a plain browser, else {options, setUp} of the fake bridge.
 * `storage`: local-storage entries set before the page's scripts run. `testHooks`: the page hands its store to the
 * test (see ../support/test-hooks.mjs).
 */
export async function openPage(browser, route = "/", { bridge = { options: {} }, storage = {}, colorScheme = "dark", testHooks = false } = {}) {
  const page = await browser.context.newPage();
  await page.emulateMedia({ colorScheme });
  await page.route(/^https?:\/\/(?!127\.0\.0\.1)/, (request) => request.abort());
  await page.addInitScript((entries) => {
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value);
  }, storage);
  if (bridge) await page.addInitScript(await fakeBridgeScript(bridge.options ?? {}, bridge.setUp));
  if (testHooks) await page.addInitScript(TEST_HOOKS_FLAG);
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  page.errors = errors;
  await page.goto(browser.server.url + route);
  return page;
}
