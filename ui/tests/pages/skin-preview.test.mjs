// The 3-D skin preview on skinview3d in Chromium's WebGL: size, skin loading, poses, layers,
// saves, and the release of its drawing context.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { after, before, beforeEach, test } from "node:test";
import { fileURLToPath } from "node:url";
import { launchChromium } from "./browser.mjs";
import { serveExport } from "./export-server.mjs";
import { buildHarness } from "./harness/build-harness.mjs";
import { recordWebglContexts, webglContextCounts } from "./webgl-contexts.mjs";

const shots = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../test-results/skin-preview");
let server;
let context;
let page;

before(async () => {
  mkdirSync(shots, { recursive: true });
  server = await serveExport(await buildHarness("skin-preview.tsx"));
  context = await launchChromium();
  await context.addInitScript(recordWebglContexts);
  page = await context.newPage();
  await page.setViewportSize({ width: 1280, height: 800 });
  await page.goto(server.url + "/");
  await page.waitForFunction(() => Boolean(window.harness));
});
after(async () => {
  await context?.close();
  await server?.close();
});

/** A generated 64 × 64 skin: coloured base parts, a striped overlay, the rest transparent. */
async function showGeneratedSkin(model = "default") {
  await page.evaluate(async (model) => {
    harness.unmount();
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = 64;
    const g = canvas.getContext("2d");
    const fill = (colour, x, y, w, h) => {
      g.fillStyle = colour;
      g.fillRect(x, y, w, h);
    };
    fill("#d9a066", 0, 0, 32, 16); // head
    fill("#3f6fd8", 16, 16, 24, 16); // body
    fill("#d9a066", 40, 16, 16, 16); // right arm
    fill("#d9a066", 32, 48, 16, 16); // left arm
    fill("#2d3a5a", 0, 16, 16, 16); // right leg
    fill("#2d3a5a", 16, 48, 16, 16); // left leg
    for (let x = 32; x < 64; x += 4) fill("rgba(255, 220, 40, 0.9)", x, 0, 2, 16); // hat stripes
    for (let y = 32; y < 48; y += 4) fill("rgba(200, 40, 40, 0.9)", 16, y, 24, 2); // jacket stripes
    const blob = await new Promise((resolve) => canvas.toBlob(resolve));
    const skin = { name: "Tester", file_name: "Tester.png", file_path: "/skins/Tester.png", url_blob_path: URL.createObjectURL(blob), price: "paid", model };
    window.saves = 0;
    harness.store.setState({ skin, saveProject: async () => void window.saves++ });
    harness.resetToggles();
    harness.mount();
  }, model);
  await page.waitForFunction(() => harness.viewer()?.playerObject.skin.map != null);
}

/**
 * Pixels of the last drawn frame that differ from the background; with `edge` only those on its
 * outermost two rows and columns, where a part would be cut by the canvas edge.
 */
function modelPixels({ edge = false } = {}) {
  return page.evaluate((edge) => {
    const viewer = harness.viewer();
    viewer.render();
    const copy = document.createElement("canvas");
    copy.width = viewer.canvas.width;
    copy.height = viewer.canvas.height;
    const g = copy.getContext("2d");
    g.drawImage(viewer.canvas, 0, 0);
    const { width, height } = copy;
    const data = g.getImageData(0, 0, width, height).data;
    let count = 0;
    for (let y = 0; y < height; y++) {
      for (let x = 0; x < width; x++) {
        if (edge && x > 1 && x < width - 2 && y > 1 && y < height - 2) continue;
        const i = (y * width + x) * 4;
        if (Math.abs(data[i] - 0x24) + Math.abs(data[i + 1] - 0x32) + Math.abs(data[i + 2] - 0x6a) > 24) count++;
      }
    }
    return count;
  }, edge);
}
const drawnPixels = () => modelPixels();
const edgePixels = () => modelPixels({ edge: true });

const parts = () =>
  page.evaluate(() => {
    const { skin } = harness.viewer().playerObject;
    const round = (v) => v.toArray().map((n) => Math.round(n * 1000) / 1000);
    return {
      head: round(skin.head.position),
      leftArm: round(skin.leftArm.position),
      rightArm: round(skin.rightArm.position),
      leftLeg: round(skin.leftLeg.position),
      rightLeg: round(skin.rightLeg.position),
      arms: [skin.leftArm.rotation.z, skin.rightArm.rotation.z],
      inner: [skin.head, skin.body, skin.leftArm, skin.rightArm, skin.leftLeg, skin.rightLeg].map((p) => p.innerLayer.visible),
      outer: [skin.head, skin.body, skin.leftArm, skin.rightArm, skin.leftLeg, skin.rightLeg].map((p) => p.outerLayer.visible),
      zoom: harness.viewer().zoom,
    };
  });

const toggle = async (changed) => {
  await page.evaluate((c) => harness.setToggles(c), changed);
  await page.waitForTimeout(50);
};

const shoot = (name) => page.locator("#skin_container").screenshot({ path: path.join(shots, `${name}.png`) });

beforeEach(() => page.setViewportSize({ width: 1280, height: 800 }));

test("the viewer is 1.3 times the preview width and 0.65 of the window height, on #24326A", async () => {
  await showGeneratedSkin();
  const size = await page.evaluate(() => {
    const viewer = harness.viewer();
    return { width: viewer.width, height: viewer.height, background: viewer.background.getHexString(), zoom: viewer.zoom, id: viewer.canvas.id };
  });
  assert.equal(size.id, "skin_container");
  assert.ok(Math.abs(size.width - 375.128) < 1e-9, String(size.width));
  assert.equal(size.height, 520);
  assert.deepEqual([size.background, size.zoom], ["24326a", 0.9]);
  assert.ok((await drawnPixels()) > 2000, "the model is drawn");
  assert.equal(await page.evaluate(() => window.saves), 1, "the first show saves the project");
  await shoot("front");

  await page.setViewportSize({ width: 1000, height: 700 });
  await toggle({});
  const resized = await page.evaluate(() => [harness.viewer().width, harness.viewer().height]);
  assert.ok(Math.abs(resized[0] - 1.3 * 232) < 1e-9, String(resized[0]));
  assert.equal(resized[1], 0.65 * 700);
});

test("T-pose raises the arms and turns the camera back to face the model", async () => {
  await showGeneratedSkin();
  await page.evaluate(() => {
    const { camera, controls } = harness.viewer();
    camera.position.set(40, 10, 20);
    controls.update();
  });
  await toggle({ tpose: true });
  const posed = await parts();
  assert.deepEqual(posed.arms, [Math.PI / 2, -Math.PI / 2]);
  const cameraX = await page.evaluate(() => harness.viewer().camera.position.x);
  assert.ok(Math.abs(cameraX) < 1e-6, `camera x ${cameraX}`);
  await shoot("t-pose");
  await toggle({ tpose: false });
  assert.deepEqual((await parts()).arms, [0, 0]);
});

test("in every pose the whole model stays inside the canvas at the default zoom", async () => {
  const poses = [
    ["standing", []],
    ["T-pose", [{ tpose: true }]],
    ["exploded", [{ exposed: true }]],
    ["T-pose, then exploded", [{ tpose: true }, { exposed: true }]],
    ["T-pose without the body layer", [{ tpose: true }, { bodyLayer: false }]],
  ];
  for (const [width, height] of [
    [1280, 800],
    [1024, 768],
    [1920, 1080],
    [1280, 1024],
  ]) {
    await page.setViewportSize({ width, height });
    for (const [pose, steps] of poses) {
      await showGeneratedSkin();
      for (const step of steps) await toggle(step);
      const where = `${pose} at ${width} × ${height}`;
      assert.ok((await drawnPixels()) > 2000, `${where}: the model is drawn`);
      assert.equal(await edgePixels(), 0, `${where}: the model reaches the canvas edge`);
      if (width === 1280 && height === 800) await shoot(`whole-${pose.replaceAll(/[^a-z]+/gi, "-").toLowerCase()}`);
    }
  }
});

test("the exploded view spreads the parts and zooms out; back again keeps the zoom", async () => {
  await showGeneratedSkin();
  const start = await parts();
  await toggle({ exposed: true });
  const spread = await parts();
  assert.deepEqual(spread.head, [0, 3, 0]);
  assert.deepEqual(
    [spread.leftArm, spread.rightArm],
    [
      [8, -2, 0],
      [-8, -2, 0],
    ],
  );
  assert.deepEqual(
    [spread.leftLeg, spread.rightLeg],
    [
      [4.9, -14, -0.1],
      [-4.9, -14, -0.1],
    ],
  );
  assert.equal(spread.zoom, 0.7);
  await shoot("exploded");
  await toggle({ exposed: false });
  const back = await parts();
  assert.deepEqual([back.head, back.leftArm, back.rightArm, back.leftLeg, back.rightLeg], [start.head, start.leftArm, start.rightArm, start.leftLeg, start.rightLeg]);
  assert.equal(back.zoom, 0.7);
});

test("hiding the body layer leaves the overlay and zooms out; the armour layer hides the overlay alone", async () => {
  await showGeneratedSkin();
  const whole = await drawnPixels();
  await toggle({ bodyLayer: false });
  let state = await parts();
  assert.deepEqual([state.inner, state.outer, state.zoom], [Array(6).fill(false), Array(6).fill(true), 0.7]);
  const overlayOnly = await drawnPixels();
  assert.ok(overlayOnly > 0 && overlayOnly < whole / 2, `${overlayOnly} of ${whole}`);
  await shoot("body-layer-hidden");
  await toggle({ bodyLayer: true });
  assert.equal((await parts()).zoom, 0.9);
  await toggle({ armorLayer: false });
  state = await parts();
  assert.deepEqual([state.inner, state.outer, state.zoom], [Array(6).fill(true), Array(6).fill(false), 0.9]);
  await shoot("armor-layer-hidden");
});

test("a model change reloads the image on the other model and saves; a price change only saves", async () => {
  await showGeneratedSkin("default");
  await page.evaluate(() => {
    const viewer = harness.viewer();
    window.loads = 0;
    const load = viewer.loadSkin.bind(viewer);
    // An address is loaded as an image, which comes back through loadSkin: count the addresses.
    viewer.loadSkin = (source, options) => (typeof source === "string" && window.loads++, load(source, options));
    const { skin } = harness.store.getState();
    harness.store.setState({ skin: { ...skin, model: "slim" } });
  });
  await page.waitForFunction(() => harness.viewer().playerObject.skin.modelType === "slim");
  assert.deepEqual(await page.evaluate(() => [window.loads, window.saves]), [1, 2]);
  await shoot("slim");
  await page.evaluate(() => {
    const { skin } = harness.store.getState();
    harness.store.setState({ skin: { ...skin, price: "free" } });
  });
  await page.waitForFunction(() => window.saves === 3);
  assert.deepEqual(await page.evaluate(() => [window.loads, harness.viewer().playerObject.skin.modelType]), [1, "slim"]);
});

test("the toggles stay applied when another skin is loaded", async () => {
  await showGeneratedSkin();
  await toggle({ tpose: true });
  await toggle({ armorLayer: false });
  await page.evaluate(() => {
    const { skin } = harness.store.getState();
    harness.store.setState({ skin: { ...skin, model: "slim" } });
  });
  await page.waitForFunction(() => harness.viewer().playerObject.skin.modelType === "slim");
  const state = await parts();
  assert.deepEqual([state.arms, state.outer], [[Math.PI / 2, -Math.PI / 2], Array(6).fill(false)]);
});

test("twenty visits leave one live WebGL context", async () => {
  for (let visit = 0; visit < 20; visit++) await showGeneratedSkin();
  const counts = await webglContextCounts(page);
  assert.ok(counts.made >= 20, `${counts.made} contexts made`);
  assert.equal(counts.live, 1);
  assert.ok((await drawnPixels()) > 2000, "the last visit still draws");
});
