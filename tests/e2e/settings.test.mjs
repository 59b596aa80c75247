// The settings dialog in the real window: opened with its shortcut, every tab shown in English and in
// Spanish with release notes from a product service on 127.0.0.1, and the language chosen there kept
// across a restart. The screenshots are for a person to look at.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { freshDataHome, launchApp } from "./driver.mjs";
import { startLocalServer } from "./local-server.mjs";
import { saveScreenshot } from "./screenshots.mjs";
import { SAMPLE_CHANGELOGS } from "../../ui/tests/pages/settings-service.mjs";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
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
  const find = async (using, value) => Object.values(await app.request("POST", "/element", { using, value }))[0];
  const click = async (using, value) => app.request("POST", `/element/${await find(using, value)}/click`, {});
  return {
    click: (selector) => click("css selector", selector),
    clickText: (tag, text) => click("xpath", `//${tag}[contains(normalize-space(.), ${JSON.stringify(text)})]`),
    async choose(triggerLabel, option) {
      await click("css selector", `button[role="combobox"][aria-label="${triggerLabel}"]`);
      await app.waitFor("return Boolean(document.querySelector('[role=\"option\"]'))");
      await click("xpath", `//*[@role="option"][contains(normalize-space(.), ${JSON.stringify(option)})]`);
    },
  };
}

const xdotool = (...args) => execFileSync("xdotool", args).toString().trim();
const pressInWindow = (keys) => {
  const window = xdotool("search", "--name", "^Kestovar By Veltrane$").split("\n").pop();
  xdotool("windowactivate", "--sync", window);
  xdotool("key", keys);
};

async function showTabs(app, ui, language, tabs) {
  for (const [index, label] of tabs.entries()) {
    await ui.clickText("button", label);
    await app.waitFor(`return document.querySelectorAll('[role="dialog"] [role="tab"]')[${index}]?.getAttribute('aria-selected') === 'true'`);
    if (index === 2) await app.waitFor("return document.querySelectorAll('[role=\"dialog\"] article').length === 2");
    await sleep(600); // the sliding block comes to rest
    await saveScreenshot(app, `settings-${["general", "project", "changelog"][index]}-${language}`);
  }
}

test("the shortcut opens the dialog; every tab is shown in English and Spanish; the language survives a restart", async () => {
  const service = await productService();
  const dataHome = freshDataHome();
  const env = { KESTOVAR_PRODUCT_SERVICE_URL: service.url };
  let app = await launchApp({ dataHome, env });
  try {
    await app.waitFor("return document.querySelectorAll('[data-tile]').length === 6 && document.fonts.status === 'loaded'", 20000);
    const ui = driving(app);
    await ui.click('[data-tile="world"] button');
    await app.waitFor("return document.querySelector('[data-tile=\"world\"]')?.dataset.active === 'true'");
    pressInWindow("ctrl+comma");
    await app.waitFor("return Boolean(document.querySelector('[role=\"dialog\"] [role=\"tablist\"]'))");
    await showTabs(app, ui, "en", ["General", "Project", "Changelog"]);
    assert.equal(await app.execute("return document.querySelector('[role=\"dialog\"] [data-running]')?.textContent"), "v1.0.8");

    await ui.clickText("button", "General");
    await ui.choose("Select Language", "Español");
    await app.waitFor("return document.querySelector('[role=\"dialog\"] [role=\"tab\"]:nth-child(3)')?.textContent === 'Registro de cambios'");
    await showTabs(app, ui, "es", ["General", "Proyecto", "Registro de cambios"]);

    const settings = path.join(dataHome, "KestovarByVeltrane", "settings.json");
    for (let i = 0; i < 50 && !(existsSync(settings) && JSON.parse(readFileSync(settings, "utf8")).language === "es"); i++) await sleep(100);
    assert.equal(JSON.parse(readFileSync(settings, "utf8")).language, "es");
    pressInWindow("ctrl+comma");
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
  } finally {
    await app.close();
    await service.close();
  }
});
