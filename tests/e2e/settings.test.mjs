// The settings dialog in the real window: opened with its shortcut, every tab shown in English and in
// Spanish with release notes from a product service on 127.0.0.1, and the language, the default partner
// art and the authors chosen there kept across a restart. The screenshots are for a person to look at.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { freshDataHome, launchApp } from "./driver.mjs";
import { startLocalServer } from "../../ui/tests/support/loopback-server.mjs";
import { rampPng } from "./png.mjs";
import { framePainted, saveScreenshot } from "./screenshots.mjs";
import { SAMPLE_CHANGELOGS } from "../../ui/tests/pages/settings-service.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";

import { waitFor } from "../../ui/tests/support/wait-for.mjs";
const CORS = { "Access-Control-Allow-Origin": "*", "Access-Control-Allow-Headers": "Content-Type", "Access-Control-Allow-Methods": "GET, POST" };

function productService() {
  return startLocalServer((request) => {
    if (request.method === "OPTIONS") return { status: 204, headers: CORS };
    if (request.url === "/update/changelog") return { headers: { ...CORS, "Content-Type": "application/json" }, body: JSON.stringify(SAMPLE_CHANGELOGS) };
    if (request.url === "/analytics") return { headers: { ...CORS, "Content-Type": "application/json" }, body: "{}" };
    return undefined;
  });
}

function driving(app) {
  // A tab's panel mounts once the one before has animated out, so an element may come a moment after its click.
  const find = (using, value) =>
    waitFor(
      () =>
        app.request("POST", "/element", { using, value }).then(
          (found) => Object.values(found)[0],
          (error) => {
            if (!String(error).includes("no such element")) throw error;
            return null;
          },
        ),
      { what: `the element ${value}` },
    );
  const click = async (using, value) => app.request("POST", `/element/${await find(using, value)}/click`, {});
  return {
    click: (selector) => click("css selector", selector),
    type: async (selector, text) => app.request("POST", `/element/${await find("css selector", selector)}/value`, { text }),
    // A click while the dialog still zooms in can land beside its tab: it is given again until the tab is chosen.
    async tab(index) {
      const selector = `[data-slide="settings-tab"] > [role="tab"]:nth-child(${index + 1})`;
      for (let attempt = 0; ; attempt++) {
        await click("css selector", selector);
        try {
          return await app.waitFor(`return document.querySelector(${JSON.stringify(selector)})?.getAttribute('aria-selected') === 'true'`, 2000);
        } catch (error) {
          if (attempt === 4) throw error;
        }
      }
    },
    async choose(triggerLabel, option) {
      await click("css selector", `button[role="combobox"][aria-label="${triggerLabel}"]`);
      await app.waitFor("return Boolean(document.querySelector('[role=\"option\"]'))");
      await click("xpath", `//*[@role="option"][contains(normalize-space(.), ${JSON.stringify(option)})]`);
      // The closing list lies over the dialog until it is gone.
      await app.waitFor("return !document.querySelector('[role=\"listbox\"]')");
    },
  };
}

const xdotool = (...args) => execFileSync("xdotool", args).toString().trim();
const pressInWindow = (keys) => {
  const window = xdotool("search", "--name", "^Kestovar By Veltrane$").split("\n").pop();
  xdotool("windowactivate", "--sync", window);
  xdotool("key", keys);
};

// The authors' tags: the label of each one's remove button, in the page's language.
const AUTHORS = `return [...document.querySelectorAll('[role="dialog"] button[aria-roledescription]')].map((button) => button.getAttribute("aria-label"))`;
const PARTNER_ART_SHOWN = "return Boolean(document.querySelector('[role=\"dialog\"] img[alt=\"Key Art\"]')?.naturalWidth)";

async function showTabs(app, ui, language, tabs) {
  for (const [index, label] of tabs.entries()) {
    await ui.tab(index);
    await app.waitFor(`const tab = document.querySelectorAll('[role="dialog"] [role="tab"]')[${index}]; return tab?.getAttribute('aria-selected') === 'true' && tab.textContent === ${JSON.stringify(label)}`);
    if (index === 2) await app.waitFor("return document.querySelectorAll('[role=\"dialog\"] article').length === 2");
    const name = `settings-${["general", "project", "changelog"][index]}-${language}`;
    await saveScreenshot(app, name);
    await app.execute("const panel = document.querySelector('[role=\"dialog\"] [role=\"tabpanel\"]'); panel.scrollTop = panel.scrollHeight; return 1");
    await framePainted(app);
    await saveScreenshot(app, `${name}-end`);
  }
}

test("the shortcut opens the dialog; every tab is shown in English and Spanish; the settings survive a restart", async (t) => {
  const service = await productService();
  t.after(() => service.close()); // also when a step fails: an open server would keep the run from ending
  const dataHome = freshDataHome();
  const partnerArt = path.join(tempFolder("partner-art"), "partner.png");
  writeFileSync(partnerArt, rampPng(1920, 1080, [199, 27, 119]));
  const env = { KESTOVAR_PRODUCT_SERVICE_URL: service.url };
  let app = await launchApp({ dataHome, env });
  try {
    await app.waitFor("return document.querySelectorAll('[data-tile]').length === 6 && document.fonts.status === 'loaded'", 20000);
    const ui = driving(app);
    await ui.click('[data-tile="world"] button');
    await app.waitFor("return document.querySelector('[data-tile=\"world\"]')?.dataset.active === 'true'");
    pressInWindow("ctrl+comma");
    await app.waitFor("return Boolean(document.querySelector('[role=\"dialog\"] [role=\"tablist\"]'))");
    await ui.tab(1);
    await ui.type('[role="dialog"] input[type="file"]', partnerArt);
    await app.waitFor(PARTNER_ART_SHOWN);
    for (const name of ["Ann", "Bo"]) await ui.type('[role="dialog"] input[aria-label="input tag"]', `${name}\uE007`);
    await app.waitFor(`${AUTHORS}.length === 2`);
    await ui.click('[data-slide="settings-author-mode"] > [role="tab"]:nth-child(2)');
    await showTabs(app, ui, "en", ["General", "Project", "Changelog"]);
    assert.equal(await app.execute("return document.querySelector('[role=\"dialog\"] [data-running]')?.textContent"), "v1.0.8");

    await ui.tab(0);
    await ui.choose("Select Language", "Español");
    await app.waitFor("return document.querySelector('[role=\"dialog\"] [role=\"tab\"]:nth-child(3)')?.textContent === 'Registro de cambios'");
    await showTabs(app, ui, "es", ["General", "Proyecto", "Registro de cambios"]);

    const settings = path.join(dataHome, "KestovarByVeltrane", "settings.json");
    const stored = () => (existsSync(settings) ? JSON.parse(readFileSync(settings, "utf8")) : {});
    await waitFor(() => stored().language === "es", { timeout: 5000, what: "settings.json to hold the language" }).catch(() => undefined);
    const { language, defaultPartnerArt, defaultPartnerArtEnabled, projectMetadataAuthors, projectMetadataAuthorsSelectedType } = stored();
    assert.deepEqual(
      { language, path: defaultPartnerArt?.path, defaultPartnerArtEnabled, projectMetadataAuthors, projectMetadataAuthorsSelectedType },
      {
        language: "es",
        path: path.join(dataHome, "KestovarByVeltrane", "Assets", "defaultPartnerArt.jpg"),
        defaultPartnerArtEnabled: true,
        projectMetadataAuthors: ["Ann", "Bo"],
        projectMetadataAuthorsSelectedType: "MERGE",
      },
    );
    assert.deepEqual([...readFileSync(defaultPartnerArt.path).subarray(0, 3)], [0xff, 0xd8, 0xff]);
    // Escape closes the dialog as well as a second Ctrl+, does.
    pressInWindow("Escape");
    await app.waitFor("return !document.querySelector('[role=\"dialog\"]')");
  } finally {
    await app.close();
  }
  app = await launchApp({ dataHome, env });
  try {
    await app.waitFor("return document.querySelectorAll('[data-tile]').length === 6", 20000);
    const heading = await app.execute("return document.querySelector('h1').textContent");
    assert.equal(heading, JSON.parse(readFileSync(new URL("../../ui/i18n/dictionaries/es.json", import.meta.url))).home.selectYourPackType);
    await saveScreenshot(app, "settings-restarted-es");
    const ui = driving(app);
    pressInWindow("ctrl+comma");
    await app.waitFor("return Boolean(document.querySelector('[role=\"dialog\"] [role=\"tablist\"]'))");
    await ui.tab(1);
    await app.waitFor(PARTNER_ART_SHOWN);
    assert.deepEqual(await app.execute(AUTHORS), ["Quitar la opción Ann", "Quitar la opción Bo"]);
    assert.equal(await app.execute("return document.querySelector('[data-slide=\"settings-author-mode\"] > [aria-selected=\"true\"]')?.textContent"), "Combinar");
    await saveScreenshot(app, "settings-restarted-project-es");
  } finally {
    await app.close();
  }
});
