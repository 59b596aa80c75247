// What the window shows between the click on Start and the art step: frames taken from the X server as the user
// sees them, none of them blank.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { launchApp } from "./driver.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";
import { windowId, xdotool } from "./window-tools.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));

function buildScreenGrab() {
  const program = path.join(tempFolder("screen-grab"), "screen_grab");
  const flags = execFileSync("pkg-config", ["--cflags", "--libs", "x11"], {
    encoding: "utf8",
  })
    .trim()
    .split(/\s+/);
  execFileSync("cc", [
    "-O2",
    path.join(here, "screen_grab.c"),
    "-o",
    program,
    ...flags,
  ]);
  return program;
}

/** The share of a frame's pixels (every 7th looked at) that have its most common colour. */
function largestColourShare(ppm) {
  const [, width, height] = /^P6\n(\d+) (\d+)\n255\n/
    .exec(ppm.subarray(0, 32).toString("latin1"))
    .map(Number);
  const start = ppm.length - width * height * 3;
  const counts = new Map();
  let looked = 0;
  for (let offset = start; offset < ppm.length; offset += 21) {
    const colour =
      (ppm[offset] << 16) | (ppm[offset + 1] << 8) | ppm[offset + 2];
    counts.set(colour, (counts.get(colour) ?? 0) + 1);
    looked++;
  }
  return Math.max(...counts.values()) / looked;
}

// A blank frame is the body's colour alone: the project frame's layers shown before they were painted.
test("after Start the window shows the home page or the art step in every frame, never a blank one", async () => {
  const grab = buildScreenGrab();
  const app = await launchApp();
  try {
    await app.waitFor(
      "return document.querySelectorAll('[data-tile] canvas').length === 6",
      30000,
    );
    const window = windowId();
    xdotool("windowsize", window, "1280", "800");
    await app.waitFor("return window.innerWidth === 1280", 10000);
    await app.execute(
      "document.querySelector('[data-tile=skin] button').click()",
    );
    await app.waitFor(
      "return document.querySelector('[data-tile=skin]').dataset.active === 'true'",
      10000,
    );
    for (let start = 0; start < 8; start++) {
      // Start shrinks to its short label in 150 ms: the click goes where it comes to rest.
      await app.waitFor(
        `const start = document.evaluate("//button[.='Start']", document, null, 9, null).singleNodeValue;
        return Boolean(document.querySelector('[data-tile]')) && start && !start.disabled && start.getAnimations().length === 0;`,
        30000,
      );
      const at = await app.execute(`
        const box = document.evaluate("//button[.='Start']", document, null, 9, null).singleNodeValue.getBoundingClientRect();
        return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];`);
      xdotool("mousemove", "--window", window, String(at[0]), String(at[1]));
      xdotool("click", "1");
      // Frames until the art step has been on screen for a few of them.
      const shares = [];
      let shownFor = 0;
      const end = Date.now() + 20000;
      while (shownFor < 5) {
        assert.ok(Date.now() < end, "the art step did not show within 20 s");
        shares.push(
          largestColourShare(
            execFileSync(grab, [window], { maxBuffer: 64 << 20 }),
          ),
        );
        if (
          shownFor > 0 ||
          (shares.length % 4 === 0 &&
            (await app.execute(
              "return Boolean(document.querySelector('[data-testid=art-step]'))",
            )))
        )
          shownFor++;
      }
      // The home page and the art step have at most about 45 % of one colour; the body background alone, with or
      // without the bar, over 90 %.
      const blank = shares.filter((share) => share > 0.9);
      assert.deepEqual(
        blank,
        [],
        `start ${start + 1}: ${blank.length} of ${shares.length} frames blank (shares of one colour: ${shares.map((s) => s.toFixed(2)).join(" ")})`,
      );
      await app.execute("window.next.router.push('/')");
    }
  } finally {
    await app.close();
  }
});
