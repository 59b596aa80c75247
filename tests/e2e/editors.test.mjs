// The content editors in the real window: six generated skins uploaded through the page's file input,
// reordered and renamed, then found again on disk after a restart; screenshots of every editor page.
import assert from "node:assert/strict";
import { readdirSync, readFileSync, writeFileSync, existsSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { generatedSkin } from "../../ui/tests/generated-skins.mjs";
import { freshDataHome, launchApp } from "./driver.mjs";
import { startLocalServer } from "../../ui/tests/support/loopback-server.mjs";
import { framePainted, saveScreenshot } from "./screenshots.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";
import { APP_STORE } from "../../ui/tests/support/test-hooks.mjs";
import { waitFor } from "../../ui/tests/support/wait-for.mjs";

const KEY = { enter: "\uE007", space: "\uE00D", down: "\uE015", control: "\uE009" };

let versions;
before(async () => {
  versions = await startLocalServer(() => ({ body: JSON.stringify({ windows: { stable: "1.21.50", versions: ["1.21.40", "1.21.50"] } }) }));
});
after(() => versions?.close());

const launch = (dataHome, options = {}) => launchApp({ dataHome, env: { KESTOVAR_GAME_VERSIONS_URL: `${versions.url}/versions.json` }, ...options });

async function elementId(app, selector) {
  const found = await app.request("POST", "/element", { using: "css selector", value: selector });
  return Object.values(found)[0];
}

/** Presses keys in the window, one after another, on what has the focus. */
async function press(app, ...keys) {
  const actions = keys.flat().flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]);
  await app.request("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions }] });
  await app.request("DELETE", "/actions");
}

/** Types the text into what has the focus, after selecting all of it (Ctrl+A), as a person would. */
async function replaceText(app, text) {
  const chord = [{ type: "keyDown", value: KEY.control }, { type: "keyDown", value: "a" }, { type: "keyUp", value: "a" }, { type: "keyUp", value: KEY.control }];
  const typed = [...text].flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]);
  await app.request("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [...chord, ...typed] }] });
  await app.request("DELETE", "/actions");
}

/** A new project of the pack type from the home page's tile and Start, then its step route. */
async function startProject(app, tile, route) {
  await app.waitFor(`return Boolean(document.querySelector('[data-tile="${tile}"] button'))`, 30000);
  await app.execute(`document.querySelector('[data-tile="${tile}"] button').click()`);
  await app.waitFor(`return document.querySelector('[data-tile="${tile}"]')?.dataset.active === "true"`);
  await app.execute("[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Start').click()");
  await app.waitFor("return location.pathname === '/project/art/'", 20000);
  await app.execute(`window.next.router.push(${JSON.stringify(route)})`);
  await app.waitFor(`return location.pathname === ${JSON.stringify(route)}`);
}

function projectFolder(dataHome) {
  const projects = path.join(dataHome, "KestovarByVeltrane", "Projects");
  const [uuid] = readdirSync(projects);
  return path.join(projects, uuid);
}

async function waitForDisk(read, accept, timeoutMs = 15000) {
  const look = () => {
    try {
      const value = read();
      return accept(value) ? { value } : null;
    } catch {
      return null; // not written yet
    }
  };
  return (await waitFor(look, { timeout: timeoutMs, what: "the disk to show the expected state" })).value;
}

/** Returns once the list's drag announcement matches: the keyboard drag has taken the last key. */
const announced = (app, pattern) => app.waitFor(`return ${pattern}.test(document.querySelector('[id^=rfd-announcement]')?.textContent ?? '')`);

const NAMES = ["Red_Knight", "Blue_Mage", "Green_Elf", "Gold_Miner", "Night_Owl", "Sea_Wolf"];

test("six skins uploaded, reordered and renamed are found on disk after a restart", async () => {
  const dataHome = freshDataHome();
  const uploads = tempFolder("skins");
  const files = NAMES.map((name, i) => {
    const file = path.join(uploads, `${name}.png`);
    writeFileSync(file, generatedSkin({ hue: i * 60, slim: i % 2 === 1 }));
    return file;
  });

  let app = await launch(dataHome);
  let folder;
  try {
    await startProject(app, "skin", "/project/skin-pack/");
    await app.waitFor("return Boolean(document.querySelector('#skin-files'))");
    await app.request("POST", `/element/${await elementId(app, "#skin-files")}/value`, { text: files.join("\n") });
    await app.waitFor("return document.querySelectorAll('[data-testid=skin-row]').length === 6 && !document.querySelector('[role=status]')", 30000);
    await saveScreenshot(app, "editors-skin-pack-six-skins");

    // The first skin dragged to the end with the keyboard.
    await app.execute("document.querySelector('[data-testid=skin-row]').focus()");
    await press(app, KEY.space);
    await announced(app, "/lifted an item in position 1/");
    for (let i = 0; i < 5; i++) {
      await press(app, KEY.down);
      await announced(app, `/to position\\s+${i + 2}\\b/`);
    }
    await press(app, KEY.space);
    await app.waitFor("return [...document.querySelectorAll('[data-testid=skin-row]')].at(-1)?.textContent.includes('Red Knight')", 10000);

    // The third skin renamed through its row.
    await app.execute("document.querySelectorAll('[data-testid=skin-row]')[2].click()");
    await app.waitFor("return document.querySelector('#skinName')?.value === 'Gold Miner'");
    await press(app, KEY.enter);
    await app.waitFor("return document.activeElement?.tagName === 'INPUT' && document.activeElement.closest('[data-testid=skin-row]') != null");
    // Not the driver's clear, which takes the focus away and so ends renaming.
    await replaceText(app, "Gold Digger");
    await press(app, KEY.enter);
    await app.waitFor("return document.querySelectorAll('[data-testid=skin-row]')[2].textContent.includes('Gold Digger')");

    // The preview in each pose.
    const poses = [["T-Pose"], ["T-Pose", "Exploded"], ["Exploded", "Body Layer"], ["Body Layer", "Armor Layer"], ["Armor Layer"]];
    const shots = ["t-pose", "exploded", "body-layer-hidden", "armor-layer-hidden", "front"];
    for (const [index, clicks] of poses.entries()) {
      for (const name of clicks) {
        const button = `[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(name)})`;
        const pressed = await app.execute(`return ${button}.getAttribute('aria-pressed')`);
        await app.execute(`${button}.click()`);
        await app.waitFor(`return ${button}.getAttribute('aria-pressed') !== ${JSON.stringify(pressed)}`);
      }
      // The preview draws the pose in its next frames.
      await framePainted(app);
      await saveScreenshot(app, `editors-skin-pack-${shots[index]}`);
    }

    folder = projectFolder(dataHome);
    await waitForDisk(
      () => JSON.parse(readFileSync(path.join(folder, "project.json"), "utf8")),
      (project) => project.skinPack.skinList.map((skin) => skin.name).join() === "Blue Mage,Green Elf,Gold Digger,Night Owl,Sea Wolf,Red Knight",
    );
  } finally {
    await app.close();
  }

  const expectOnDisk = () => {
    const project = JSON.parse(readFileSync(path.join(folder, "project.json"), "utf8"));
    const { skinList, texts } = project.skinPack;
    assert.deepEqual(skinList.map((skin) => skin.name), ["Blue Mage", "Green Elf", "Gold Digger", "Night Owl", "Sea Wolf", "Red Knight"]);
    assert.deepEqual(skinList.map((skin) => skin.model), ["slim", "default", "slim", "default", "slim", "default"]);
    assert.deepEqual(texts[0].translations.map((entry) => entry.key), ["Blue_Mage", "Green_Elf", "Gold_Digger", "Night_Owl", "Sea_Wolf", "Red_Knight"]);
    const skinFolder = path.join(folder, "out", "Content", "skin_pack");
    for (const [index, name] of NAMES.entries()) {
      assert.deepEqual(readFileSync(path.join(skinFolder, `${name.replace("_", " ")}.png`)), readFileSync(files[index]), name);
    }
    const skinsJson = JSON.parse(readFileSync(path.join(skinFolder, "skins.json"), "utf8"));
    assert.deepEqual(skinsJson.skins.map((entry) => entry.texture), [
      "customSlim_Blue_Mage.png",
      "custom_Green_Elf.png",
      "customSlim_Gold_Miner.png",
      "custom_Night_Owl.png",
      "customSlim_Sea_Wolf.png",
      "custom_Red_Knight.png",
    ]);
  };
  expectOnDisk();

  app = await launch(dataHome, { testHooks: true });
  try {
    await app.waitFor("return Boolean(document.querySelector('[data-tile]'))", 30000);
    // The start-up, its clean-up of old projects with it, has run once the session is loaded and the pages shown.
    await app.waitFor(`const store = ${APP_STORE}; return Boolean(store?.getState().loadedSession && store.getState().loaded)`, 20000);
    assert.ok(existsSync(folder), "the project folder outlasts the restart");
    expectOnDisk();
  } finally {
    await app.close();
  }
});

const EDITOR_PAGES = [
  { tile: "world", route: "/project/world/", loads: ["Load World Pack", "Load Behavior Pack", "Load Resource Pack"] },
  { tile: "dynamic_world", route: "/project/dynamic/", loads: ["Load World Pack", "Load Behavior Pack", "Load Resource Pack"] },
  { tile: "add_on", route: "/project/addon/", loads: ["Load Behavior Pack", "Load Resource Pack"] },
  { tile: "texture", route: "/project/texture-pack/", loads: ["Load Texture Pack"] },
];

for (const { tile, route, loads } of EDITOR_PAGES) {
  test(`the ${tile} editor shows its parts, waiting for an import, in the real window`, async () => {
    const app = await launch(freshDataHome());
    try {
      await startProject(app, tile, route);
      await app.waitFor(
        `const labels = [...document.querySelectorAll('button')].map((b) => b.textContent.trim());
         return ${JSON.stringify(loads)}.every((label) => labels.includes(label))`,
        15000,
      );
      const fields = await app.execute("return [...document.querySelectorAll('input:not([type=file]), textarea')].map((f) => f.disabled)");
      assert.ok(fields.length >= 3, "the page shows its fields");
      assert.ok(fields.every(Boolean), "no field of a part not brought in can be edited");
      await app.waitFor("return document.fonts.status === 'loaded'");
      await saveScreenshot(app, `editors-${tile}-page`);
    } finally {
      await app.close();
    }
  });
}
