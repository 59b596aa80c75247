// The application's start in the real window: what runs that ended during a save or an import left is
// removed, and a data folder whose log folder cannot be used still gives a running application.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, readdirSync, readFileSync, utimesSync, writeFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { appBinary, freshDataHome, launchApp } from "./driver.mjs";
import { APP_STORE } from "../../ui/tests/support/test-hooks.mjs";
import { saveScreenshot } from "./screenshots.mjs";

import { waitFor } from "../../ui/tests/support/wait-for.mjs";


// A file an earlier run left: made an hour ago.
function leftBehind(file, content) {
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, content);
  const anHourAgo = new Date(Date.now() - 3600_000);
  utimesSync(file, anHourAgo, anHourAgo);
  return file;
}

test("part files of saves and the folder of an import cut off by an earlier run are gone after the start", async () => {
  const dataHome = freshDataHome();
  const appData = path.join(dataHome, "KestovarByVeltrane");
  const earlierSession = "0b9f5a52-2d8e-4f4b-9a51-8d1e3f6c7a20";
  const cutOff = path.join(appData, "Projects", "5d41402a-bc4b-4a76-b971-9d911017c592");
  const finished = path.join(appData, "Projects", "7d793037-a076-4f8d-9b2b-2a8f3e1c5d60");
  const partFiles = [
    leftBehind(path.join(appData, ".settings.json.1a2b3c4d0001.part"), "{"),
    leftBehind(path.join(appData, "Sessions", earlierSession, ".session.json.1a2b3c4d0002.part"), "{"),
    leftBehind(path.join(finished, ".project.json.1a2b3c4d0003.part"), "{"),
  ];
  leftBehind(path.join(appData, "Sessions", earlierSession, "session.json"), "{}");
  leftBehind(path.join(cutOff, "project.json"), "{}");
  leftBehind(path.join(cutOff, ".import-running"), earlierSession);
  leftBehind(path.join(finished, "project.json"), "{}");

  const app = await launchApp({ dataHome });
  try {
    await app.waitFor("return Boolean(window.__KESTOVAR_INTERNALS__)", 20000);
    await waitFor(() => !existsSync(cutOff) && partFiles.every((file) => !existsSync(file)), { timeout: 20000, what: "the leftovers to go" });
    assert.equal(readFileSync(path.join(finished, "project.json"), "utf8"), "{}");
    assert.equal(readFileSync(path.join(appData, "Sessions", earlierSession, "session.json"), "utf8"), "{}");
    // This run's own session is there and untouched.
    const sessions = readdirSync(path.join(appData, "Sessions")).filter((name) => name !== earlierSession);
    assert.equal(sessions.length, 1);
    assert.ok(existsSync(path.join(appData, "Sessions", sessions[0], "session.json")));
  } finally {
    await app.close();
  }
});

test("a data folder whose log folder is a file starts, and says so on standard error and in the host log", async () => {
  const dataHome = freshDataHome();
  mkdirSync(path.join(dataHome, "KestovarByVeltrane"), { recursive: true });
  writeFileSync(path.join(dataHome, "KestovarByVeltrane", "logs"), "a file where the folder should be");
  const child = spawn(appBinary, [], { env: { ...process.env, XDG_DATA_HOME: dataHome }, stdio: ["ignore", "pipe", "pipe"] });
  let stdout = "";
  let stderr = "";
  let exited = null;
  child.stdout.on("data", (chunk) => (stdout += chunk));
  child.stderr.on("data", (chunk) => (stderr += chunk));
  child.on("exit", (code) => (exited = code));
  try {
    // The page painted: the host log, now on standard output only, carries its report.
    await waitFor(() => /first paint \d+ ms after the process started/.test(stdout) || exited !== null, { timeout: 30000, what: "the first paint" });
    assert.equal(exited, null, `the application ended with ${exited}: ${stderr}`);
    assert.match(stderr, /the log folder .*logs cannot be used .*: this run logs to standard output only/i);
    assert.match(stdout, /WARN.*The log folder .*logs cannot be used/);
    // The host's steps before the page's load, by the clock and by the main thread's processor time, for
    // bench/ipc/host_steps.mjs.
    assert.match(stdout, /the page's load began \d+ ms after the process started \(main \d+ ms, .*window \d+ ms\)\n/);
    assert.match(stdout, /\[startup\] the main thread's processor time at the end of each step \(main \d+ ms, .*window \d+ ms\)\n/);
  } finally {
    if (exited === null) {
      child.kill("SIGTERM");
      await new Promise((resolve) => (exited !== null ? resolve() : child.once("exit", resolve)));
    }
  }
});

test("with the log folder a file, the build log the page shows holds the host's warning", async () => {
  const dataHome = freshDataHome();
  mkdirSync(path.join(dataHome, "KestovarByVeltrane"), { recursive: true });
  writeFileSync(path.join(dataHome, "KestovarByVeltrane", "logs"), "a file where the folder should be");
  const app = await launchApp({ dataHome, testHooks: true });
  try {
    await app.waitFor(`return Boolean(window.__store = ${APP_STORE}) && window.__store.getState().loadedSession`, 30000);
    const { ok, error } = await app.evaluate("const s = window.__store.getState(); await s.changeDebug(true); await s.createProject('world'); return true;");
    assert.ok(ok, error);
    await app.execute("window.next.router.push('/project/package/')");
    await app.waitFor("return Boolean(document.querySelector('[data-testid=build-logs] button[aria-expanded]'))", 20000);
    await app.execute("document.querySelector('[data-testid=build-logs] button[aria-expanded]').click()");
    await app.waitFor(
      "return [...document.querySelectorAll('[data-testid=build-logs] li')].some((row) => /\\[WARN\\] The log folder .*logs cannot be used/.test(row.textContent))",
      20000,
    );
    await saveScreenshot(app, "start-up-log-folder-warning");
  } finally {
    await app.close();
  }
});
