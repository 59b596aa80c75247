// The update flow in the real window: an update from a server on 127.0.0.1, signed with a test key, is
// found at start-up, downloaded with progress and installed over the running file; one with a bad
// signature is refused and leaves the file as it was.
import assert from "node:assert/strict";
import { copyFileSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { appBinary, launchApp } from "./driver.mjs";
import { startLocalServer } from "../../ui/tests/support/loopback-server.mjs";
import { startLargeUpdateServer } from "./large-update.mjs";
import { makeSigningKey } from "./minisign.mjs";
import { saveScreenshot } from "./screenshots.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";
import { windowId, xdotool } from "./window-tools.mjs";

import { waitFor } from "../../ui/tests/support/wait-for.mjs";
// A package of some size, so the download reports its progress in several steps.
const PACKAGE = Buffer.concat([
  Buffer.from("#!/bin/sh\nexit 0\n"),
  Buffer.alloc(3 * 1024 * 1024, 0x23),
]);

async function updateService(signature) {
  return startLocalServer((request) => {
    if (request.url.startsWith("/update/")) {
      return {
        status: 200,
        body: JSON.stringify({
          version: "9.9.9",
          pub_date: "2026-12-01T00:00:00Z",
          url: `${server.url}/package`,
          signature,
        }),
      };
    }
    if (request.url === "/package") {
      return {
        status: 200,
        headers: {
          "Content-Type": "application/octet-stream",
          "Content-Length": String(PACKAGE.length),
        },
        body: PACKAGE,
      };
    }
    return undefined;
  }).then((started) => (server = started));
}
let server;

function logTexts(dataHome) {
  const folder = path.join(dataHome, "KestovarByVeltrane", "logs");
  return readdirSync(folder, { recursive: true })
    .filter((name) => name.endsWith(".log"))
    .map((name) => readFileSync(path.join(folder, name), "utf8"));
}

const logText = (dataHome) => logTexts(dataHome).join("\n");

function copyOfTheApplication() {
  const folder = tempFolder("update");
  const binary = path.join(folder, "kestovar");
  copyFileSync(appBinary, binary);
  return binary;
}

async function acceptTheOffer(app) {
  await app.waitFor(
    "return document.body.textContent.includes('A new version of the kestovar is available')",
    20000,
  );
  await saveScreenshot(app, "update-prompt");
  await app.execute(
    "[...document.querySelectorAll('button')].find((button) => button.textContent === 'Download').click()",
  );
}

test("an update signed with the configured key is found, downloaded with progress and installed", async () => {
  const key = makeSigningKey();
  await updateService(key.signatureOf(PACKAGE));
  const binary = copyOfTheApplication();
  const app = await launchApp({
    binary,
    env: {
      KESTOVAR_UPDATE_URL: server.url,
      KESTOVAR_UPDATER_PUBKEY: key.pubkey,
    },
  });
  try {
    await acceptTheOffer(app);
    await app.waitFor(
      "return document.body.textContent.includes('Installation complete')",
      30000,
    );
    // The relaunch follows two seconds later; on a busy machine the page may be gone before the picture.
    await saveScreenshot(app, "update-installed").catch(() => undefined);
    // Each progress event is a line of the page's log; the relaunch may end the page before the last ones.
    await waitFor(() => /Descargados \d+ de \d+ bytes \([1-9]/.test(logText(app.dataHome)), {
      timeout: 5000,
      what: "a progress line past 0 %",
    }).catch(() => undefined);
    // The page's daily log and the host's log both hold the lines; each in the order they came.
    for (const log of logTexts(app.dataHome)) {
      const percents = [
        ...log.matchAll(/Descargados \d+ de (\d+) bytes \((\d+)%\)/g),
      ].map((match) => [Number(match[1]), Number(match[2])]);
      if (percents.length === 0) continue;
      assert.ok(percents.every(([total]) => total === PACKAGE.length));
      assert.ok(
        percents.every(
          ([, percent], i) => i === 0 || percent >= percents[i - 1][1],
        ),
        JSON.stringify(percents),
      );
    }
    assert.ok([...logText(app.dataHome).matchAll(/Descargados/g)].length >= 2);
    assert.deepEqual(readFileSync(binary), PACKAGE);
  } finally {
    await app.close();
    await server.close();
  }
});

test("an update with a bad signature is refused and the application stays as it was", async () => {
  const key = makeSigningKey();
  const stranger = makeSigningKey();
  await updateService(stranger.signatureOf(PACKAGE));
  const binary = copyOfTheApplication();
  const before = readFileSync(binary);
  const app = await launchApp({
    binary,
    env: {
      KESTOVAR_UPDATE_URL: server.url,
      KESTOVAR_UPDATER_PUBKEY: key.pubkey,
    },
  });
  try {
    await acceptTheOffer(app);
    await app.waitFor(
      "return document.body.textContent.includes('Error installing update')",
      30000,
    );
    await saveScreenshot(app, "update-refused");
    assert.ok(readFileSync(binary).equals(before));
  } finally {
    await app.close();
    await server.close();
  }
});

test("the window paints and answers while a large update downloads", async () => {
  // Half of 512 MiB comes at once, then the body waits: a page flooded by progress events would still be
  // working through them, and could neither paint nor answer a script.
  const service = await startLargeUpdateServer({
    bytes: 512 * 1024 * 1024,
    holdAt: 256 * 1024 * 1024,
  });
  const binary = copyOfTheApplication();
  const before = readFileSync(binary);
  const app = await launchApp({ binary, env: service.env });
  try {
    await app.execute(
      "window.__frames = 0; const tick = () => { window.__frames++; requestAnimationFrame(tick); }; requestAnimationFrame(tick);",
    );
    await acceptTheOffer(app);
    await service.held;
    const frames = await app.execute("return window.__frames");
    await app.waitFor(
      `return window.__frames > ${frames} + 2 && document.body.textContent.includes('Downloading update')`,
      20000,
    );
    await saveScreenshot(app, "update-large-download");
    service.release();
    // The stranger's signature is refused once the whole package is in.
    await app.waitFor(
      "return document.body.textContent.includes('Error installing update')",
      60000,
    );
    assert.ok(readFileSync(binary).equals(before));
  } finally {
    await app.close();
    await service.close();
  }
});

test("Check for Updates in the menu with nothing newer says so", async () => {
  const service = await startLocalServer((request) =>
    request.url.startsWith("/update/") ? { status: 204, body: "" } : undefined,
  );
  const app = await launchApp({ env: { KESTOVAR_UPDATE_URL: service.url } });
  try {
    await app.waitFor(
      "return document.querySelectorAll('[data-tile]').length === 6",
      20000,
    );
    xdotool("windowactivate", "--sync", windowId());
    const menu = await app.execute(
      "const box = document.querySelector('[data-testid=window-bar] button').getBoundingClientRect(); return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];",
    );
    xdotool(
      "mousemove",
      "--window",
      windowId(),
      String(menu[0]),
      String(menu[1]),
    );
    xdotool("click", "1");
    await app.waitFor(
      "return [...document.querySelectorAll('[role=menuitem]')].some((item) => item.textContent === 'Check for Updates')",
    );
    const item = await app.execute(
      "const box = [...document.querySelectorAll('[role=menuitem]')].find((entry) => entry.textContent === 'Check for Updates').getBoundingClientRect(); return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];",
    );
    xdotool(
      "mousemove",
      "--window",
      windowId(),
      String(item[0]),
      String(item[1]),
    );
    xdotool("click", "1");
    await app.waitFor(
      "return [...document.querySelectorAll('[data-sonner-toast]')].some((toast) => toast.textContent.includes('You have the latest version'))",
      10000,
    );
    await saveScreenshot(app, "update-nothing-newer");
    assert.ok(
      service.requests.some((request) => request.url.startsWith("/update/")),
    );
  } finally {
    await app.close();
    service.close();
  }
});
