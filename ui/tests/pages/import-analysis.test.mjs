// The content-layout analysis in Chromium, with the archives read by the page's archive reader.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startLoopbackServer } from "../support/loopback-server.mjs";
import { launchChromium } from "./browser.mjs";
import { buildImportHarness } from "./import-harness/build.mjs";

let server;
let context;
let page;

before(async () => {
  const files = await buildImportHarness();
  server = await startLoopbackServer((request, response) => {
    const file = files[request.url];
    if (!file) return void response.writeHead(404).end();
    response.writeHead(200, { "Content-Type": file[0] }).end(file[1]);
  });
  context = await launchChromium();
  page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  await page.goto(`${server.url}/`);
  await page.waitForFunction(() => window.importHarness !== undefined || document.body.dataset.failed, null, { timeout: 20000 }).catch(() => {});
  assert.deepEqual(errors.map(String), []);
});
after(async () => {
  await context?.close();
  await server?.close();
});

test("every generated layout gives its pack type and target folder in every entry order", async () => {
  const rows = await page.evaluate(() => window.importHarness.layoutTable());
  assert.ok(rows.length > 10);
  for (const row of rows) {
    assert.equal(row.got.length, 3, row.name);
    for (const got of row.got) assert.deepEqual(got, row.expected, row.name);
  }
});

test('names that climb out reach the analysis, with "/" between their segments, and are refused; a part keeps only names of entries, which the host contains', async () => {
  const hostile = ["../escape1.txt", "a/../../escape2.txt", "/etc/escape3.txt", "C:/escape4.txt", "x\\..\\..\\escape5.txt"];
  const { listed, refused, kept } = await page.evaluate((names) => window.importHarness.hostileNames(names), hostile);
  // The reader gives names with "/" between their segments, as the host's extraction reads them.
  const asRead = hostile.map((name) => name.replace(/\\/g, "/"));
  for (const name of asRead) assert.ok(listed.includes(name), name);
  assert.deepEqual([...refused].sort(), [...asRead].sort());
  assert.deepEqual(kept, { archivePath: "/d/Hostile.mcpack", entriesBelow: "", leftOut: [] });
});

test("a file that is not a ZIP archive is refused, saying why, and the next one reads as usual", async () => {
  const { error, good } = await page.evaluate(() => window.importHarness.brokenThenGood());
  assert.match(error, /not_an_archive/);
  assert.equal(good, 1);
});

for (const folder of [false, true]) {
  test(`a whole import of ${folder ? "a folder" : "an archive"} loads its art and skins back and saves them: PSD flattened, icons converted, skins named and modelled`, async () => {
    const found = await page.evaluate((asFolder) => window.importHarness.importWithArts(asFolder), folder);
    assert.equal(found.error, null);
    assert.deepEqual(found.keyArt, { local: true, form: "jpeg", type: "image/jpeg" });
    assert.equal(found.packIcon, "jpeg");
    assert.equal(found.thumbnail, "png");
    assert.equal(found.textureIcon, "png");
    assert.deepEqual(found.skins, [
      { name: "Hero Knight", model: "default", price: "free", file_name: "hero.png", url: "blob:" },
      { name: "Scout", model: "slim", price: "paid", file_name: "scout.png", url: "blob:" },
      { name: "Plain", model: "default", price: "free", file_name: "plain.png", url: "blob:" },
    ]);
    assert.deepEqual(found.savedSkins, ["Hero Knight", "Scout", "Plain"]);
    assert.equal(found.savedKeyArt, true);
    assert.equal(found.skinResolution, "64x64");
    assert.equal(found.editorSkin, "Hero Knight");
    assert.equal(found.skinErrors, 2, "the missing texture and the one that climbs out");
    assert.equal(found.secretRead, false);
  });
}
