// The store's saves on the real host: a user who types quickly and quits loses no character, and a
// project closed during a save stays closed.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { launchApp } from "./driver.mjs";
import { startLocalServer } from "../../ui/tests/support/loopback-server.mjs";
import { storeBundle } from "./store-bundle.mjs";
import { waitFor } from "../../ui/tests/support/wait-for.mjs";

let app;
let server;
let appData;

before(async () => {
  server = await startLocalServer(() => ({ body: JSON.stringify({ windows: { stable: "1.21.50", versions: ["1.21.50"] } }) }));
  app = await launchApp({ env: { KESTOVAR_GAME_VERSIONS_URL: `${server.url}/versions.json` } });
  appData = path.join(app.dataHome, "KestovarByVeltrane");
  // The page's own store has loaded its settings and session before ours starts.
  await app.waitFor("return Boolean(window.__KESTOVAR_INTERNALS__)");
  await waitFor(() => existsSync(path.join(appData, "settings.json")), { what: "the page's settings.json" }).catch(() => undefined);
  await app.execute(await storeBundle());
  const loaded = await app.evaluate(`
    window.testStore = window.__kestovarTestStore.createAppStore();
    await window.testStore.getState().loadSession();
    return window.testStore.getState().loadedSession && window.testStore.getState().sessionUUID;`);
  assert.equal(loaded.ok, true, loaded.error);
  assert.match(loaded.value, /^[0-9a-f-]{36}$/);
});
after(async () => {
  await app?.close();
  await server?.close();
});

const projectFile = (uuid) => path.join(appData, "Projects", uuid, "project.json");

test("every keystroke typed a frame apart, each followed by a save, reaches the store and the disk", async () => {
  const typed = "A quick world name, typed fast";
  const answer = await app.evaluate(
    `const store = window.testStore;
     const project = await store.getState().createProject("world");
     const nameOf = (record) => record.worldPack.world.texts[0].packName;
     const saves = [];
     for (let i = 1; i <= args[0].length; i++) {
       const current = store.getState().project;
       const world = structuredClone(current.worldPack.world);
       world.texts[0].packName = args[0].slice(0, i);
       store.setState({ project: { ...current, worldPack: { ...current.worldPack, world } } });
       saves.push(store.getState().saveAllData());
       // One keystroke a frame, as typing comes.
       await new Promise((resolve) => requestAnimationFrame(resolve));
     }
     await Promise.all(saves);
     return { uuid: project.uuid, inStore: nameOf(store.getState().project), dateUpdated: store.getState().project.dateUpdated };`,
    typed,
  );
  assert.equal(answer.ok, true, answer.error);
  const { uuid, inStore, dateUpdated } = answer.value;
  assert.equal(inStore, typed);
  const onDisk = JSON.parse(readFileSync(projectFile(uuid), "utf8"));
  assert.equal(onDisk.worldPack.world.texts[0].packName, typed);
  assert.equal(onDisk.dateUpdated, dateUpdated);
  const sessionUuid = (await app.evaluate("return window.testStore.getState().sessionUUID;")).value;
  const session = JSON.parse(readFileSync(path.join(appData, "Sessions", sessionUuid, "session.json"), "utf8"));
  assert.equal(session.project.worldPack.world.texts[0].packName, typed);
});

test("a project closed while its saves run is neither written again nor brought back", async () => {
  const answer = await app.evaluate(
    `const store = window.testStore;
     await store.getState().createProject(null);
     const project = await store.getState().createProject("skin");
     const saves = [store.getState().saveAllData(), store.getState().saveProject()];
     await new Promise((resolve) => requestAnimationFrame(resolve));
     saves.push(store.getState().saveProject());
     await store.getState().createProject(null);
     await Promise.all(saves);
     // The host runs its commands one after another: once it answers this one, every write asked before has run.
     await window.__KESTOVAR_INTERNALS__.invoke("plugin:fs|exists", { path: ${JSON.stringify(path.join(appData, "Projects"))} + "/" + project.uuid });
     return { uuid: project.uuid, open: store.getState().project };`,
  );
  assert.equal(answer.ok, true, answer.error);
  assert.equal(answer.value.open, null);
  assert.equal(existsSync(path.join(appData, "Projects", answer.value.uuid)), false);
});
