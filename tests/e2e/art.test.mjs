// The art step in the real window: images chosen through the page's own file inputs, a refusal shown
// as a toast, and the export written under the submission names and read back from disk.
import assert from "node:assert/strict";
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { freshDataHome, launchApp } from "./driver.mjs";
import { framePainted, saveScreenshot } from "./screenshots.mjs";
import { APP_STORE } from "../../ui/tests/support/test-hooks.mjs";
import { pngBytes, psdBytes } from "../../ui/tests/pages/art-page-support.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";

const sampleArt = path.resolve(import.meta.dirname, "../../../shared/fixtures/creator-tools/art");
let app;
let dataHome;
let images;

/** Width and height from a JPEG's start-of-frame segment; null when the bytes are not a JPEG. */
function jpegSize(bytes) {
  if (bytes[0] !== 0xff || bytes[1] !== 0xd8) return null;
  for (let at = 2; at + 8 < bytes.length && bytes[at] === 0xff; ) {
    const marker = bytes[at + 1];
    if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
      return [bytes.readUInt16BE(at + 7), bytes.readUInt16BE(at + 5)];
    }
    at += 2 + bytes.readUInt16BE(at + 2);
  }
  return null;
}

function image(name, width, height, colour) {
  const file = path.join(images, name);
  writeFileSync(file, pngBytes(width, height, colour));
  return file;
}

/** Chooses files in the file input that follows the drop zone, as the file dialog would. */
async function choose(zoneSelector, files) {
  const element = await app.request("POST", "/element", { using: "css selector", value: `${zoneSelector} + input[type=file]` });
  await app.request("POST", `/element/${Object.values(element)[0]}/value`, { text: files.join("\n") });
}

const state = (expression) => app.execute(`const s = window.__store.getState(); return ${expression};`);

async function showSection(selector, name) {
  await app.execute(`document.querySelector(${JSON.stringify(selector)}).scrollIntoView({ block: "start" });`);
  // Large images are decoded for display in the background: wait for them before the picture.
  await app.evaluate("await Promise.all([...document.images].map((image) => image.decode().catch(() => {})));");
  await framePainted(app);
  await saveScreenshot(app, name);
}

before(async () => {
  images = tempFolder("art-images");
  dataHome = freshDataHome();
  app = await launchApp({ dataHome, testHooks: true });
  await app.waitFor("return Boolean(window.next && window.next.router) && document.body.children.length > 0", 20000);
  await app.waitFor(`return Boolean(window.__store = ${APP_STORE})`, 20000);
  await app.waitFor("return window.__store.getState().loaded || window.__store.getState().isLanguageLoaded", 20000);
  await app.evaluate(`
    const store = window.__store;
    await store.getState().createProject("world");
    const project = store.getState().project;
    const text = { packTextLanguage: "en_US.lang", packName: "Moon Base", packDescription: "A base on the moon", translations: [] };
    store.setState({ project: { ...project, worldPack: { ...project.worldPack, world: { ...project.worldPack.world, texts: [text] } } } });
    window.next.router.push("/project/art");
  `);
  await app.waitFor("return Boolean(document.querySelector('[data-testid=art-step]'))");
});
after(async () => app?.close());

test("the empty art step, and a wrong size refused by a toast", async () => {
  await saveScreenshot(app, "art-empty");
  await choose("#art-dropzone-keyArt", [image("small.png", 1280, 720)]);
  await app.waitFor("return [...document.querySelectorAll('[data-sonner-toast][data-mounted=true]')].some((t) => t.textContent.includes('Image must be 1920 x 1080px'))");
  // The toast slides in: the picture waits for it to stand still (as every screenshot does).
  await saveScreenshot(app, "art-refusal-toast");
  assert.equal(await state("s.project.arts.keyArt"), null);
});

test("art in every slot through the page's file inputs", async () => {
  await choose("#art-dropzone-keyArt", [image("key.png", 1920, 1080, [200, 90, 40])]);
  // The partner art comes as a Photoshop document: the web view flattens it to a JPEG.
  const partnerPsd = path.join(images, "Partner.PSD");
  writeFileSync(partnerPsd, psdBytes(1920, 1080, [40, 150, 90]));
  await choose("#art-dropzone-partnerArt", [partnerPsd]);
  await choose("#art-dropzone-packIcon", [image("icon.png", 256, 256, [150, 50, 160])]);
  const shots = [0, 1, 2, 3, 4, 5].map((i) => image(`shot${i}.png`, 1920, 1080, [40 + 35 * i, 90, 210 - 30 * i]));
  await choose("[data-add-cell] button", shots);
  await app.waitFor("return document.querySelectorAll('[data-tile]').length === 6", 60000);
  const panorama = existsSync(sampleArt) ? path.join(sampleArt, "aopwmoremobs_panorama.jpg") : image("pano.png", 2053, 450, [220, 180, 60]);
  await choose("#panorama-dropzone", [panorama]);
  await app.waitFor("return Boolean(document.querySelector('[data-panorama-frame] img'))", 30000);
  await app.waitFor("const a = window.__store.getState().project.arts; return Boolean(a.keyArt && a.partnerArt && a.packIcon && a.panorama)", 30000);
  assert.deepEqual(await state("s.project.arts.marketingArts.map((a) => a.favorite)"), [true, true, true, true, true, true]);
  await app.execute("document.querySelector('[data-tile=\"5\"]').querySelector('button').click()");
  await app.waitFor("return !window.__store.getState().project.arts.marketingArts[5].favorite");
  await showSection('[data-slot="keyArt"]', "art-filled-top");
  await showSection('[data-slot="packIcon"]', "art-filled-pack-icon");
  await showSection('[data-slot="marketingArts"]', "art-filled-screenshots");
  await showSection('[data-slot="panorama"]', "art-filled-panorama");
});

test("the export writes JPEG files under the submission names, read back from disk", async () => {
  const saved = await app.evaluate("return await window.__store.getState().saveAllArts();");
  assert.deepEqual(saved, { ok: true, value: { success: true } });
  const renamed = await app.evaluate("await window.__store.getState().renameArts('MoonBase'); return true;");
  assert.deepEqual(renamed, { ok: true, value: true });
  const uuid = await state("s.project.uuid");
  const project = path.join(dataHome, "KestovarByVeltrane", "Projects", uuid);
  const out = path.join(project, "out");
  assert.deepEqual(readdirSync(out).sort(), ["Marketing Art", "Store Art"]);
  assert.deepEqual(readdirSync(path.join(out, "Marketing Art")).sort(), [
    "MoonBase_MarketingKeyArt.jpg",
    ...[0, 1, 2, 3, 4, 5].map((i) => `MoonBase_MarketingScreenshot_${i}.jpg`),
    "MoonBase_PartnerArt.jpg",
  ]);
  assert.deepEqual(readdirSync(path.join(out, "Store Art")).sort(), [
    "MoonBase_Thumbnail_0.jpg",
    "MoonBase_packicon_0.jpg",
    "MoonBase_panorama.jpg",
    ...[0, 1, 2, 3, 4, 5].map((i) => `MoonBase_screenshot_${i}.jpg`),
  ]);
  assert.deepEqual(readdirSync(path.join(project, "art-export")), [], "nothing is left of the interim files");
  const keyArt = readFileSync(path.join(out, "Marketing Art", "MoonBase_MarketingKeyArt.jpg"));
  assert.deepEqual(jpegSize(keyArt), [1920, 1080], "the key art, chosen as a PNG, is on disk as a 1920 x 1080 JPEG");
  assert.deepEqual(jpegSize(readFileSync(path.join(out, "Marketing Art", "MoonBase_PartnerArt.jpg"))), [1920, 1080]);
  assert.deepEqual(jpegSize(readFileSync(path.join(out, "Store Art", "MoonBase_Thumbnail_0.jpg"))), [800, 450]);
  assert.deepEqual(jpegSize(readFileSync(path.join(out, "Store Art", "MoonBase_packicon_0.jpg"))), [256, 256]);
  assert.deepEqual(jpegSize(readFileSync(path.join(out, "Store Art", "MoonBase_screenshot_0.jpg"))), [800, 450]);
  const panorama = readFileSync(path.join(out, "Store Art", "MoonBase_panorama.jpg"));
  assert.deepEqual(jpegSize(panorama), [2053, 450]);
  if (existsSync(sampleArt)) {
    // A ".jpg" upload is held as it came: the exported file is the sample's own bytes.
    assert.ok(panorama.equals(readFileSync(path.join(sampleArt, "aopwmoremobs_panorama.jpg"))));
  }
});

test("a skin pack's art step holds only the key art and the partner art", async () => {
  // Leave the project's steps first, as the application does, so that no step sees the project gone.
  await app.execute('window.next.router.push("/");');
  await app.waitFor("return location.pathname === '/' && !document.querySelector('[data-testid=art-step]')");
  await app.evaluate(`
    await window.__store.getState().startFreshProject();
    await window.__store.getState().createProject("skin");
    window.next.router.push("/project/art");
  `);
  await app.waitFor("return window.__store.getState().project?.packType === 'skin' && Boolean(document.querySelector('[data-testid=art-step]'))");
  assert.deepEqual(await app.execute("return [...document.querySelectorAll('[data-slot]')].map((slot) => slot.dataset.slot);"), ["keyArt", "partnerArt"]);
  await showSection('[data-slot="partnerArt"]', "art-skin-pack");
});
