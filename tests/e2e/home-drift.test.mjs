// The home page's background shapes in the real window: they drift without an animation of the web view running
// (whose compositor would draw the whole window at its own frame rate), rest when the animated layout is switched
// off and drift again when it is switched on.
import assert from "node:assert/strict";
import { test } from "node:test";
import { launchApp } from "./driver.mjs";
import { APP_STORE } from "../../ui/tests/support/test-hooks.mjs";

const SHAPES = "[...document.querySelectorAll('.pointer-events-none.inset-0[aria-hidden] > *')]";

test("the shapes drift with no endless animation, rest with the animated layout off and drift again with it on", async () => {
  const app = await launchApp({ testHooks: true });
  try {
    await app.waitFor(`return document.querySelectorAll('[data-tile] canvas').length === 6 && Boolean(window.__store = ${APP_STORE})`, 30000);
    assert.equal(await app.execute(`return ${SHAPES}.length`), 13);
    await app.waitFor(`return ${SHAPES}.every((shape) => shape.style.translate !== '')`, 10000);
    await app.execute(`window.__first = ${SHAPES}.map((shape) => shape.style.translate); return 1`);
    await app.waitFor(`return ${SHAPES}.every((shape, index) => shape.style.translate !== window.__first[index])`, 10000);
    assert.deepEqual(await app.execute("return document.getAnimations().filter((a) => a.effect.getComputedTiming().iterations === Infinity).length"), 0);

    await app.evaluate("await window.__store.getState().changeAnimatedLayout(false);");
    await app.waitFor(`return ${SHAPES}.every((shape) => shape.style.translate === '') && document.getAnimations().length === 0`, 10000);
    // Switched on again, without a reload.
    await app.evaluate("await window.__store.getState().changeAnimatedLayout(true);");
    await app.waitFor(`return ${SHAPES}.some((shape) => shape.style.translate !== '' && shape.style.translate !== '0px 0px')`, 10000);
  } finally {
    await app.close();
  }
});
