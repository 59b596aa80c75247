// The page's store, log manager and host bindings against the real host at page start.
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { freshDataHome, launchApp } from "./driver.mjs";
import { startLocalServer } from "../../ui/tests/support/loopback-server.mjs";

const settingsKeys = [
  "debug", "minecraftVersions", "defaultPartnerArt", "defaultPartnerArtEnabled", "autoImportFile", "autoImportPackIcon",
  "deleteProjectEveryTime", "language", "animatedLayout", "projectMetadataAuthors", "projectMetadataAuthorsSelectedType",
];

let app;
let server;
let appData;
import { waitFor } from "../../ui/tests/support/wait-for.mjs";

async function waitForFile(file, accept = () => true) {
  const look = () => {
    try {
      const text = readFileSync(file, "utf8");
      return accept(text) ? { text } : null;
    } catch {
      return null; // not written yet
    }
  };
  return (await waitFor(look, { timeout: 10000, what: `${file} to be written` })).text;
}

before(async () => {
  server = await startLocalServer(() => ({
    body: JSON.stringify({ windows: { stable: "1.21.50", versions: ["1.21.40", "1.21.50"] } }),
  }));
  // A broken settings file from an earlier run: kept aside, and its error line reaches both logs.
  const dataHome = freshDataHome();
  appData = path.join(dataHome, "KestovarByVeltrane");
  mkdirSync(appData, { recursive: true });
  writeFileSync(path.join(appData, "settings.json"), "{broken");
  app = await launchApp({ dataHome, env: { KESTOVAR_GAME_VERSIONS_URL: `${server.url}/versions.json` } });
});
after(async () => {
  await app?.close();
  await server?.close();
});

test("the store's start writes settings.json with the game versions the host fetched", async () => {
  const text = await waitForFile(path.join(appData, "settings.json"), (t) => t.includes("1.21.50"));
  const settings = JSON.parse(text);
  for (const key of settingsKeys) assert.ok(key in settings, key);
  assert.deepEqual(Object.keys(settings).filter((k) => settingsKeys.includes(k)), settingsKeys);
  assert.equal(settings.minecraftVersions[0].value, "1.21.50");
  assert.equal(text, JSON.stringify(settings), "compact JSON");
  assert.equal(server.requests.length, 1);
});

test("page log lines reach the daily file and, from Info up, the host log", async () => {
  const day = new Date().toISOString().slice(0, 10);
  const daily = await waitForFile(path.join(appData, "logs", `${day}.log`), (t) => t.includes("[loadSettings]"));
  assert.match(daily, /^\[\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z\] \[DEBUG\] .*\[loadSettings\]/m);
  const hostLog = readdirSync(path.join(appData, "logs")).find((name) => name.startsWith("kestovar-"));
  const host = readFileSync(path.join(appData, "logs", hostLog), "utf8");
  assert.doesNotMatch(host, /\[loadSettings\] → Loading Settings/, "debug lines stay out of the host log");
  await waitForFile(path.join(appData, "logs", hostLog), (t) => t.includes("Settings file is broken, kept as"));
  assert.ok(readdirSync(appData).some((name) => name.startsWith("settings.json.broken-")));
  // This build has no product service: nothing is asked of it, and no failure is logged at start.
  assert.doesNotMatch(readFileSync(path.join(appData, "logs", hostLog), "utf8"), /getLatestChangelogs|\[Analytics\]/);
});

test("the session uuid and the device identifier answer through the bindings", async () => {
  const uuid = await app.invoke("get_session_uuid");
  assert.deepEqual(readdirSync(path.join(appData, "Sessions")), [uuid.value]);
  const device = await app.invoke("get_device_unique_id");
  assert.equal(device.ok, true);
  assert.ok(device.value.length > 0);
});
