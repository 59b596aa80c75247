// Local-file addresses: images of the application data folder load, others are refused with 403.
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { launchApp } from "./driver.mjs";

// A 1 x 1 PNG.
const png = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==", "base64");

let app;
let appData;
before(async () => {
  app = await launchApp();
  appData = path.join(app.dataHome, "KestovarByVeltrane");
  await app.waitFor("return Boolean(window.__KESTOVAR_INTERNALS__)");
});
after(async () => {
  await app?.close();
});

async function load(file) {
  return app.evaluate(
    `const address = window.__KESTOVAR_INTERNALS__.convertFileSrc(args[0]);
     const response = await fetch(address);
     const body = new Uint8Array(await response.arrayBuffer());
     const image = new Image();
     const drawn = await new Promise((resolve) => { image.onload = () => resolve(true); image.onerror = () => resolve(false); image.src = address; });
     return { status: response.status, length: body.length, drawn };`,
    file,
  );
}

test("an image below the application data folder loads by its local-file address", async () => {
  const file = path.join(appData, "Projects", "p1", "out", "Marketing Art", "key art.png");
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, png);
  assert.deepEqual(await load(file), { ok: true, value: { status: 200, length: png.length, drawn: true } });
});

test("a file outside the asset scope gets 403 with an empty body and a host log line", async () => {
  const outside = path.join(app.dataHome, "outside.png");
  writeFileSync(outside, png);
  assert.deepEqual(await load(outside), { ok: true, value: { status: 403, length: 0, drawn: false } });
  const escape = path.join(appData, "..", "outside.png");
  assert.equal((await load(escape)).value.status, 403);
  const logs = path.join(appData, "logs");
  const hostLog = readFileSync(path.join(logs, readdirSync(logs).find((n) => n.startsWith("kestovar-"))), "utf8");
  assert.ok(hostLog.includes(`asset protocol not configured to allow the path: ${outside}`), hostLog);
});
