// The editor pages' Chromium tests: the harness of ./editor-pages.tsx in a 1280 × 800 page.
import { launchChromium } from "../browser.mjs";
import { serveExport } from "../export-server.mjs";
import { buildHarness } from "./build-harness.mjs";

export async function openEditorHarness() {
  const server = await serveExport(await buildHarness("editor-pages.tsx"));
  const context = await launchChromium();
  const page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(server.url + "/");
  await page.waitForFunction(() => Boolean(window.harness));
  await page.evaluate(() => window.harness.start());
  return {
    page,
    errors,
    async close() {
      await context.close();
      await server.close();
    },
  };
}

/**
 * Opens a new project of the pack type on `pageName`, after `prepare` (a function run in the page with
 * the project and the templates) has shaped its parts and it is saved. Game versions 1.21.50 and 1.21.40
 * are loaded.
 */
export async function showProject(page, pageName, packType, prepare = () => {}) {
  await page.evaluate(
    async ([pageName, packType, prepare]) => {
      const { store, templates } = window.harness;
      window.harness.hide();
      store.getState().resetSession();
      store.setState({
        minecraftVersions: [
          { value: "1.21.50", label: "1.21.50" },
          { value: "1.21.40", label: "1.21.40" },
        ],
      });
      const project = await store.getState().createProject(packType);
      new Function("project", "templates", `(${prepare})(project, templates)`)(project, templates);
      store.getState().setProject({ ...project });
      await store.getState().saveAllData();
      window.harness.show(pageName);
    },
    [pageName, packType, prepare.toString()],
  );
}

/** The open project's "project.json" on the fake disk, once `accept` takes it. */
export async function projectJson(page, accept = () => true) {
  const handle = await page.waitForFunction(
    (accept) => {
      const { bridge, appData, store } = window.harness;
      const file = `${appData}/Projects/${store.getState().project.uuid}/project.json`;
      if (!bridge.fs.exists(file)) return null;
      const saved = JSON.parse(bridge.fs.readText(file));
      return new Function("saved", `return (${accept})(saved)`)(saved) ? saved : null;
    },
    accept.toString(),
    { timeout: 10000 },
  );
  return handle.jsonValue();
}

export const state = (page, read) => page.evaluate(`(${read})(window.harness.store.getState())`);
