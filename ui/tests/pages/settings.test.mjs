// The settings dialog in Debian's Chromium over the static export, with the fake host bridge and a
// product web service on 127.0.0.1: every setting saved and reported, the languages, the removals, the
// default partner art, the authors and the changelog.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { writePsdBuffer } from "ag-psd";
import { openPage, startBrowser } from "./app-page.mjs";
import { SAMPLE_CHANGELOGS, startProductService } from "./settings-service.mjs";
import { waitFor } from "../support/wait-for.mjs";

const APP_DATA = "/Users/tester/Library/Application Support/KestovarByVeltrane";
const SETTINGS = `${APP_DATA}/settings.json`;
const PROJECTS = `${APP_DATA}/Projects`;
const OLD_PROJECT = "11111111-2222-4333-8444-555555555555";
const STUCK_PROJECT = "66666666-7777-4888-9999-aaaaaaaaaaaa";

let browser;
let service;
before(async () => {
  browser = await startBrowser();
  service = await startProductService(SAMPLE_CHANGELOGS);
});
after(async () => {
  await browser?.close();
  await service?.close();
});

async function appPage(setUp) {
  const page = await openPage(browser, "/", { bridge: { options: { productServiceUrl: service.url }, setUp } });
  await page.waitForSelector("[data-tile]", { timeout: 15000 });
  await page.waitForFunction((file) => window.__fakeBridge.fs.exists(file), SETTINGS);
  return page;
}

async function openSettings(page) {
  await page.keyboard.press("Control+Comma");
  await page.waitForSelector('[role="dialog"] [role="tablist"]');
}
const tab = (page, name) => page.click(`[role="dialog"] [role="tab"]:has-text("${name}")`);
const storedSettings = (page) => page.evaluate((file) => JSON.parse(window.__fakeBridge.fs.readText(file)), SETTINGS);
async function untilStored(page, check) {
  const held = await waitFor(async () => check(await storedSettings(page)), { timeout: 5000, what: "settings.json to hold the change" }).catch(() => false);
  if (!held) assert.fail(`settings.json never held the change: ${JSON.stringify(await storedSettings(page))}`);
}

async function toastSaying(page, text) {
  await page.waitForSelector(`[data-sonner-toast]:has-text("${text}")`, { timeout: 10000 });
}

async function chooseOption(page, triggerLabel, option) {
  await page.click(`button[role="combobox"][aria-label="${triggerLabel}"]`);
  await page.click(`[role="option"]:has-text("${option}")`);
}

/** Chooses the skin tile; answers the new project's uuid once its folder is written. */
async function startSkinProject(page) {
  const before = await page.evaluate((folder) => (window.__fakeBridge.fs.exists(folder) ? window.__fakeBridge.fs.list(folder) : []), PROJECTS);
  await page.click('[data-tile="skin"] button');
  await page.waitForSelector('[data-tile="skin"][data-active="true"]');
  const found = await page.waitForFunction(
    ([folder, known]) => window.__fakeBridge.fs.list(folder).find((name) => !known.includes(name) && window.__fakeBridge.fs.exists(`${folder}/${name}/project.json`)),
    [PROJECTS, before],
  );
  return found.jsonValue();
}

test("each setting is saved to settings.json and the flags and days are reported to analytics", async () => {
  const page = await appPage();
  try {
    service.analytics.length = 0;
    await openSettings(page);
    for (const label of ["Animated Layout", "Use Pack Icon as Bp and Rp Icon", "Toggle Debug Mode", "Auto Import Files"]) {
      await page.click(`[role="dialog"] [role="checkbox"][aria-label="${label}"]`);
    }
    await chooseOption(page, "Delete Old Projects every (Days)", "14 Days");
    await untilStored(page, (s) => s.deleteProjectEveryTime === 14 && s.debug === true && s.autoImportFile === true);
    await chooseOption(page, "Delete Old Projects every (Days)", "Custom");
    const days = page.locator('[role="dialog"] input[type="number"]');
    for (const refused of ["0", "-2", "1.5"]) {
      await days.fill(refused);
      await days.press("Enter");
      await page.waitForSelector('[role="alert"]:has-text("Enter a whole number of days, 1 or more")');
    }
    await days.fill("45");
    await days.press("Enter");
    await untilStored(page, (s) => s.deleteProjectEveryTime === 45);
    const stored = await storedSettings(page);
    assert.deepEqual(
      { animatedLayout: stored.animatedLayout, autoImportPackIcon: stored.autoImportPackIcon, debug: stored.debug, autoImportFile: stored.autoImportFile },
      { animatedLayout: false, autoImportPackIcon: false, debug: true, autoImportFile: true },
    );
    await waitFor(() => service.analytics.length >= 6, { timeout: 5000, what: "six analytics events" }).catch(() => undefined);
    assert.deepEqual(
      service.analytics.map(({ name, value }) => [name, value]).sort(),
      [
        ["animatedLayout", false],
        ["autoImportFile", true],
        ["autoImportPackIcon", false],
        ["debugMode", true],
        ["deleteProjectEveryTime", 14],
        ["deleteProjectEveryTime", 45],
      ].sort(),
    );
    assert.ok(service.analytics.every((event) => event.appVersion === "macos-x86_64@1.0.8" && event.nativeId));
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
  }
});

test("the language switch re-renders the dialog in Spanish and French, and is saved", async () => {
  const page = await appPage();
  try {
    await openSettings(page);
    const tabs = () => page.$$eval('[role="dialog"] [role="tab"]', (found) => found.map((element) => element.textContent));
    assert.deepEqual(await tabs(), ["General", "Project", "Changelog"]);
    await chooseOption(page, "Select Language", "Español");
    await page.waitForSelector('[role="dialog"] [role="tab"]:has-text("Registro de cambios")');
    assert.deepEqual(await tabs(), ["General", "Proyecto", "Registro de cambios"]);
    assert.ok(await page.isVisible('[role="dialog"] :text("Diseño animado")'));
    await untilStored(page, (s) => s.language === "es");
    await chooseOption(page, "Select Language", "Français");
    await page.waitForSelector('[role="dialog"] [role="tab"]:has-text("Journal des modifications")');
    assert.deepEqual(await tabs(), ["Général", "Projet", "Journal des modifications"]);
    await untilStored(page, (s) => s.language === "fr");
    assert.equal(
      service.analytics.some((event) => event.name === "language"),
      false,
    );
  } finally {
    await page.close();
  }
});

test("the removals keep the open project and report a removal that fails", async () => {
  const setUp = `(bridge) => {
    const projects = ${JSON.stringify(PROJECTS)};
    bridge.fs.writeFile(projects + "/${OLD_PROJECT}/project.json", "{}");
    bridge.fs.writeFile(projects + "/${STUCK_PROJECT}/project.json", "{}");
    bridge.handle("plugin:fs|remove", (args) => {
      if (String(args.path).includes("${STUCK_PROJECT}")) throw "Permission denied (os error 13): " + args.path;
      bridge.fs.remove(String(args.path));
      return null;
    });
  }`;
  const page = await appPage(setUp);
  try {
    const open = await startSkinProject(page);
    await openSettings(page);
    await page.click('[role="dialog"] button[aria-label="Delete Saved Projects"]');
    await toastSaying(page, "Couldn't delete the saved projects");
    const left = await page.evaluate((folder) => window.__fakeBridge.fs.list(folder).sort(), PROJECTS);
    assert.deepEqual(left, [open, STUCK_PROJECT].sort());
    assert.equal(await page.$('[data-sonner-toast]:has-text("Projects Deleted")'), null);

    await tab(page, "Project");
    await page.click('[role="dialog"] button[aria-label="Reset Project"]');
    await page.waitForSelector(':text("Would you like to save the unfinished project")');
    await page.keyboard.press("Escape");
    await page.waitForFunction(() => document.querySelectorAll('[role="dialog"]').length === 1);
    assert.equal(await page.getAttribute('[role="dialog"] [role="tab"]:has-text("Project")', "aria-selected"), "true");
    await page.click('[role="dialog"] button[aria-label="Reset Project"]');
    await page.click('button:has-text("Continue")');
    await toastSaying(page, "Project Reset");
    await page.waitForFunction(() => !document.querySelector('[role="dialog"] :is(h2)')?.textContent?.includes("Project Info"));
    assert.equal(await page.isVisible('[role="dialog"] :text("Project Info")'), false);
    assert.ok(await page.evaluate((folder) => window.__fakeBridge.fs.exists(folder), `${PROJECTS}/${open}/project.json`));
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
  }
});

test("the project tab lists the project, and Clear Project Cache leaves one empty work tree", async () => {
  const page = await appPage((bridge) => bridge.fs.writeFile(`${bridge.dirs[14]}/Projects/11111111-2222-4333-8444-555555555555/project.json`, "{}"));
  try {
    await openSettings(page);
    await tab(page, "Project");
    assert.equal(await page.isVisible('[role="dialog"] :text("Project Info")'), false);
    assert.ok(await page.isVisible('[role="dialog"] :text("Default Partner Art")'));
    await page.keyboard.press("Escape");
    const open = await startSkinProject(page);
    await openSettings(page);
    await tab(page, "Project");
    const cells = await page.$$eval('[role="dialog"] dl > div', (found) => found.map((cell) => `${cell.querySelector("dt").textContent}: ${cell.querySelector("dd").textContent}`));
    assert.deepEqual(cells.slice(1, 2), [`Project Id: ${open}`]);
    assert.deepEqual(cells.slice(3), [
      "Pack Type: Skin Pack",
      "Pack Name: Not Available",
      "Pack Description: Not Available",
      "Number of Skins: 0",
      "Skin Resolution: Not Available",
      "Manifest Version: 1.0.0",
    ]);
    assert.equal(await page.isVisible('[role="dialog"] button[aria-label="Save Project Objects in logs"]'), false);
    await page.click('[role="dialog"] button[aria-label="Clear Project Cache"]');
    await toastSaying(page, "Cache Cleared");
    const paths = await page.evaluate((folder) => window.__fakeBridge.fs.paths().filter((path) => path.startsWith(folder + "/")), PROJECTS);
    assert.deepEqual(paths, [`${PROJECTS}/${open}`, `${PROJECTS}/${open}/out`]);
    assert.equal(new URL(page.url()).pathname, "/");
  } finally {
    await page.close();
  }
});

async function pngOfSize(page, width, height) {
  const base64 = await page.evaluate(
    ([w, h]) => {
      const canvas = document.createElement("canvas");
      canvas.width = w;
      canvas.height = h;
      canvas.getContext("2d").fillRect(0, 0, w, h);
      return canvas.toDataURL("image/png").split(",")[1];
    },
    [width, height],
  );
  return Buffer.from(base64, "base64");
}

function layeredPsd(width, height) {
  const pixels = (r, g, b) => {
    const data = new Uint8ClampedArray(width * height * 4);
    for (let i = 0; i < data.length; i += 4) data.set([r, g, b, 255], i);
    return { width, height, data };
  };
  return writePsdBuffer({
    width,
    height,
    imageData: pixels(199, 27, 119),
    children: [
      { name: "Background", imageData: pixels(36, 50, 106) },
      { name: "Logo", imageData: pixels(199, 27, 119) },
    ],
  });
}

test("the default partner art refuses 1920 x 1081 and takes a Photoshop document, flattened", async () => {
  const page = await appPage();
  try {
    await openSettings(page);
    await tab(page, "Project");
    const picker = '[role="dialog"] input[type="file"]';
    assert.equal(await page.getAttribute(picker, "accept"), "image/png, image/jpeg, image/jpg, .psd");
    await page.setInputFiles(picker, { name: "tall.png", mimeType: "image/png", buffer: await pngOfSize(page, 1920, 1081) });
    await toastSaying(page, "Image must be 1920 x 1080px");
    await page.setInputFiles(picker, { name: "notes.txt", mimeType: "text/plain", buffer: Buffer.from("hi") });
    await toastSaying(page, "Image must be a .png | .jpg | jpeg file");
    await page.setInputFiles(picker, { name: "Partner.PSD", mimeType: "application/octet-stream", buffer: layeredPsd(1920, 1080) });
    await page.waitForSelector('[role="dialog"] img[alt="Key Art"]');
    const written = await page.evaluate((file) => Array.from(window.__fakeBridge.fs.readBytes(file).slice(0, 3)), `${APP_DATA}/Assets/defaultPartnerArt.jpg`);
    assert.deepEqual(written, [0xff, 0xd8, 0xff]);
    await untilStored(page, (s) => s.defaultPartnerArtEnabled === true && s.defaultPartnerArt?.path === `${APP_DATA}/Assets/defaultPartnerArt.jpg`);
    await page.click('[role="dialog"] button:has-text("Delete Image")');
    await page.waitForSelector('[role="dialog"] button:has-text("Select Image")');
    await untilStored(page, (s) => s.defaultPartnerArt === null && s.defaultPartnerArtEnabled === false);
    assert.equal(await page.evaluate((file) => window.__fakeBridge.fs.exists(file), `${APP_DATA}/Assets/defaultPartnerArt.jpg`), false);
  } finally {
    await page.close();
  }
});

test("the authors field adds, pastes and removes names, keeps the window's shortcuts away, and the mode is saved", async () => {
  const page = await appPage();
  try {
    await openSettings(page);
    await tab(page, "Project");
    const field = page.locator('[role="dialog"] input[aria-label="input tag"]');
    await field.fill("Ann");
    await field.press("Enter");
    await field.press("Enter");
    await page.evaluate(() => {
      const input = document.querySelector('[role="dialog"] input[aria-label="input tag"]');
      const data = new DataTransfer();
      data.setData("text", "Bo, Cy/Di");
      input.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    });
    await untilStored(page, (s) => JSON.stringify(s.projectMetadataAuthors) === JSON.stringify(["Ann", "Bo", "Cy", "Di"]));
    await field.press("Backspace");
    await untilStored(page, (s) => s.projectMetadataAuthors.length === 3);
    await field.press("Control+Comma");
    await page.waitForSelector('[role="dialog"] [role="tablist"]', { timeout: 5000 }).catch(() => undefined);
    assert.equal(await page.isVisible('[role="dialog"] [role="tablist"]'), true);
    await page.click('[role="dialog"] [role="tab"]:has-text("Merge")');
    await page.waitForSelector(':text("Combines both sets of authors")');
    await untilStored(page, (s) => s.projectMetadataAuthorsSelectedType === "MERGE");
    await field.press("Escape");
    await page.waitForFunction(() => document.querySelectorAll('[role="dialog"]').length === 0);
    await openSettings(page);
    assert.equal(await page.getAttribute('[role="dialog"] [role="tab"]:has-text("General")', "aria-selected"), "true");
  } finally {
    await page.close();
  }
});

test("the changelog shows the service's releases from the cut on, inert, with the running version marked", async () => {
  const page = await appPage();
  try {
    await openSettings(page);
    await tab(page, "Changelog");
    await page.waitForSelector('[role="dialog"] article');
    const entries = await page.$$eval('[role="dialog"] article', (found) =>
      found.map((entry) => ({ name: entry.querySelector("h3").textContent, running: entry.querySelector("[data-running]")?.textContent ?? null })),
    );
    assert.deepEqual(entries, [
      { name: "Kestovar 1.0.8", running: "v1.0.8" },
      { name: "Kestovar 1.1.0 beta", running: null },
    ]);
    const panel = page.locator('[role="dialog"] [role="tabpanel"]');
    const text = await panel.textContent();
    assert.match(text, /Settings dialog with a changelog 🎉/);
    assert.match(text, /See the guide diagram/);
    assert.match(text, /Thanks for reading! <img src=x onerror=alert\(1\)>/);
    assert.doesNotMatch(text, /a1b2c3d|#42|Contributors|@someone|Too old to show/);
    assert.equal(await panel.locator("a, img").count(), 0);
    assert.equal(await panel.locator("table td:has-text('128 px')").count(), 1);
    assert.equal(await panel.locator("input[type=checkbox]").count(), 2);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
  }
});
