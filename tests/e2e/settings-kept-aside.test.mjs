// A settings file the application cannot read, in the real window: it is kept aside under a new name, the defaults
// are used, and a notice says so once, naming the file kept, in the page's language. Screenshots in English and
// Spanish for a person to look at.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { freshDataHome } from "./driver.mjs";
import { launchWithPageStore } from "./packaging-support.mjs";
import { framePainted, saveScreenshot } from "./screenshots.mjs";

const NOTICE = "return document.querySelector('[data-sonner-toast]')?.textContent ?? ''";
const parkPointer = () => execFileSync("xdotool", ["mousemove", "1", "790"]);

test("a broken settings file is kept aside and told once, in English and then in Spanish", async () => {
  const dataHome = freshDataHome();
  const data = path.join(dataHome, "KestovarByVeltrane");
  mkdirSync(data, { recursive: true });
  const broken = '{"language": "fr", "debug": tru';
  writeFileSync(path.join(data, "settings.json"), broken);

  let app = await launchWithPageStore(dataHome);
  try {
    const kept = readdirSync(data).filter((name) => name.startsWith("settings.json.broken-"));
    assert.equal(kept.length, 1);
    assert.equal(readFileSync(path.join(data, kept[0]), "utf8"), broken, "the file kept aside is the one that was there");
    const keptPath = path.join(data, kept[0]);
    await app.waitFor(`return (${NOTICE.slice(7)}).includes(${JSON.stringify(`The unreadable file was kept as ${keptPath}.`)})`);
    assert.match(await app.execute(NOTICE), /^Your settings could not be read, so the default settings are in use/);
    parkPointer();
    await framePainted(app);
    await saveScreenshot(app, "settings-kept-aside-en");

    // The notice stays until closed, and speaks the language chosen meanwhile.
    await app.evaluate("await window.__pageStore.getState().changeLanguage('es'); return true;");
    await app.waitFor(`return (${NOTICE.slice(7)}).includes(${JSON.stringify(`El archivo ilegible se guardó como ${keptPath}.`)})`);
    assert.match(await app.execute(NOTICE), /^No se pudo leer tu configuración/);
    await framePainted(app);
    await saveScreenshot(app, "settings-kept-aside-es");

    await app.execute("document.querySelector('[data-sonner-toast] [data-close-button]').click()");
    await app.waitFor("return !document.querySelector('[data-sonner-toast]') && window.__pageStore.getState().settingsKeptAside === null");
    const storedLanguage = () => JSON.parse(readFileSync(path.join(data, "settings.json"), "utf8")).language;
    for (const end = Date.now() + 10000; storedLanguage() !== "es" && Date.now() < end;) await new Promise((resolve) => setTimeout(resolve, 50));
  } finally {
    await app.close();
  }
  assert.equal(JSON.parse(readFileSync(path.join(data, "settings.json"), "utf8")).language, "es", "a readable file took its place, with the language chosen");

  app = await launchWithPageStore(dataHome);
  try {
    assert.equal(await app.execute("return window.__pageStore.getState().language"), "es");
    assert.equal(await app.execute(NOTICE), "", "told once: a start with a readable file says nothing");
    assert.equal(readdirSync(data).filter((name) => name.startsWith("settings.json.broken-")).length, 1);
  } finally {
    await app.close();
  }
});
