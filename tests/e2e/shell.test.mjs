// The window shell as the page meets it: the policy's verdicts, the session file, persistence,
// the native menu, the host log and the shell open command.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { freshDataHome, launchApp } from "./driver.mjs";

import { waitFor } from "../../ui/tests/support/wait-for.mjs";

describe("one run", () => {
  let app;
  let launcherLog;
  before(async () => {
    const dataHome = freshDataHome();
    launcherLog = path.join(dataHome, "launcher.log");
    const launcher = path.join(dataHome, "fake-launcher.sh");
    writeFileSync(launcher, `#!/bin/sh\nfor a in "$@"; do printf '%s\\n' "$a" >> '${launcherLog}'; done\n`);
    chmodSync(launcher, 0o755);
    app = await launchApp({ dataHome, env: { KESTOVAR_DESKTOP_LAUNCHER: launcher } });
    await app.waitFor("return Boolean(window.__KESTOVAR_INTERNALS__)");
  });
  after(async () => {
    await app?.close();
  });

  test("the policy's verdicts reach the page with their texts", async () => {
    const cases = [
      ["plugin:app|version", {}, { ok: true, value: "1.0.8" }],
      ["plugin:app|name", {}, { ok: true, value: "Kestovar By Veltrane" }],
      ["plugin:os|hostname", {}, { ok: false, error: "Command plugin:os|hostname not allowed by ACL" }],
      ["plugin:window|set_title", { title: "x" }, { ok: false, error: "Command plugin:window|set_title not allowed by ACL" }],
      ["plugin:store|get", {}, { ok: false, error: "plugin store not found" }],
      ["plugin:fs|scope-app-index", {}, { ok: false, error: "Command scope-app-index not found" }],
      ["no_such_command", {}, { ok: false, error: "Command no_such_command not found" }],
    ];
    for (const [command, args, expected] of cases) {
      assert.deepEqual(await app.invoke(command, args), expected, command);
    }
    const locale = await app.invoke("plugin:os|locale");
    assert.equal(locale.ok, true);
  });

  test("the page gets the injected facts without a command", async () => {
    const facts = await app.execute("return [window.__KESTOVAR__.os.platform(), window.__KESTOVAR__.path.sep, isSecureContext, typeof crypto.randomUUID]");
    assert.deepEqual(facts, ["linux", "/", true, "function"]);
  });

  test("session.json of this run holds the four members, named by the session uuid", async () => {
    const uuid = await app.invoke("get_session_uuid");
    assert.equal(uuid.ok, true);
    assert.match(uuid.value, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    const sessions = path.join(app.dataHome, "KestovarByVeltrane", "Sessions");
    assert.deepEqual(readdirSync(sessions), [uuid.value]);
    const text = readFileSync(path.join(sessions, uuid.value, "session.json"), "utf8");
    const record = JSON.parse(text);
    assert.deepEqual(Object.keys(record), ["uuid", "date", "changed", "app_data_path"]);
    assert.equal(record.uuid, uuid.value);
    assert.equal(record.changed, false);
    assert.equal(record.app_data_path, path.join(app.dataHome, "KestovarByVeltrane"));
    assert.ok(text.startsWith('{\n  "uuid"'));
  });

  test("a page log line reaches the host log file", async () => {
    assert.deepEqual(await app.invoke("plugin:log|log", { level: 3, message: "page says hello" }), { ok: true, value: null });
    assert.deepEqual(await app.invoke("plugin:log|log", { level: 2, message: "page debug line" }), { ok: true, value: null });
    const logs = path.join(app.dataHome, "KestovarByVeltrane", "logs");
    const file = readdirSync(logs).find((name) => /^kestovar-\d{4}-\d{2}-\d{2}_\d{2}-\d{2}-\d{2}\.log$/.test(name));
    assert.ok(file, readdirSync(logs).join());
    const text = readFileSync(path.join(logs, file), "utf8");
    assert.match(text, /\[\x1b\[92mINFO\x1b\[0m\]\[KESTOVAR\] page says hello\n/);
    assert.doesNotMatch(text, /page debug line/);
  });

  test("the start-up is reported in the host log: each host step, the page's load and its first paint, timed from process start", async () => {
    const logs = path.join(app.dataHome, "KestovarByVeltrane", "logs");
    const file = readdirSync(logs).find((name) => name.startsWith("kestovar-"));
    const read = () => readFileSync(path.join(logs, file), "utf8");
    const text = await waitFor(() => read().includes("first paint") && read(), { timeout: 10000, what: "the first paint in the host log" }).catch(read);
    const load = /\[startup\] the page's load began (\d+) ms after the process started \(([^)]*)\)\n/.exec(text);
    const paint = /\[startup\] first paint (\d+) ms after the process started \(navigation began at (\d+) ms\); painted at (\d+)\n/.exec(text);
    assert.ok(load && paint, text);
    assert.ok(Number(load[1]) <= Number(paint[2]) && Number(paint[2]) <= Number(paint[1]), text);
    const steps = load[2].split(", ").map((step) => /^(.+) (\d+) ms$/.exec(step));
    assert.deepEqual(
      steps.map((step) => step[1]),
      ["main", "crash-report client", "crash reporter", "builder", "gtk", "description", "shell", "plugins", "window"],
    );
    const times = [...steps.map((step) => Number(step[2])), Number(load[1])];
    assert.ok(times.every((at, index) => index === 0 || times[index - 1] <= at), load[0]);
    assert.ok(Math.abs(Number(paint[3]) - Date.now()) < 600000, "painted at carries the wall-clock time");
  });

  test("shell open hands web addresses to the desktop launcher, and nothing else", async () => {
    assert.deepEqual(await app.invoke("plugin:shell|open", { path: "https://example.org/help?q=1" }), { ok: true, value: null });
    assert.equal((await app.invoke("plugin:shell|open", { path: "file:///etc/passwd" })).ok, false);
    assert.equal((await app.invoke("plugin:shell|open", { path: "https://example.org", with: "firefox" })).ok, false);
    assert.equal((await app.invoke("plugin:shell|open", { path: "; rm -rf /" })).ok, false);
    // A click on a link that targets a new window goes the same way; the page stays.
    await app.execute(`
      const link = document.createElement('a');
      link.href = 'mailto:someone@example.org'; link.target = '_blank'; link.id = 'outside-link'; link.textContent = 'mail';
      document.body.appendChild(link);`);
    await app.request("POST", `/element/${await elementId(app, "#outside-link")}/click`, {});
    await waitFor(() => readFileSync(launcherLog, "utf8").includes("mailto:"), { timeout: 5000, what: "the launcher to get the mail link" }).catch(() => undefined);
    assert.deepEqual(readFileSync(launcherLog, "utf8").trim().split("\n"), ["https://example.org/help?q=1", "mailto:someone@example.org"]);
    assert.equal(await app.request("GET", "/url"), "kestovar://localhost/index.html");
  });

  test("native menu choices reach the page as menu-action; hide does not", async () => {
    await app.evaluate(`
      window.__menuActions = [];
      const handler = window.__KESTOVAR_INTERNALS__.transformCallback((event) => window.__menuActions.push(event.payload));
      await window.__KESTOVAR_INTERNALS__.invoke('plugin:event|listen', { event: 'menu-action', target: { kind: 'Any' }, handler });`);
    // Real key presses on the focused window (synthetic events sent to a window are ignored by GTK).
    const window = execFileSync("xdotool", ["search", "--name", "^Kestovar By Veltrane$"]).toString().trim().split("\n").pop();
    // Each accelerator's action is in before the next key; hide (the last) sends none and minimises the window.
    for (const [keys, count] of [
      ["ctrl+comma", 1],
      ["ctrl+e", 2],
      ["ctrl+e", 3],
      ["ctrl+shift+i", 4],
    ]) {
      execFileSync("xdotool", ["windowactivate", "--sync", window]);
      execFileSync("xdotool", ["key", keys]);
      await app.waitFor(`return window.__menuActions.length >= ${count}`);
    }
    execFileSync("xdotool", ["windowactivate", "--sync", window]);
    execFileSync("xdotool", ["key", "ctrl+h"]);
    await waitFor(async () => (await app.invoke("plugin:window|is_minimized", { label: "main" })).value, { what: "hide to minimise the window" }).catch(() => undefined);
    const actions = await app.waitFor("return window.__menuActions.length >= 4 && window.__menuActions");
    assert.deepEqual(actions, ["settings", "export_file", "export_file", "open_project_folder"]);
    assert.deepEqual(await app.invoke("plugin:window|is_minimized", { label: "main" }), { ok: true, value: true });
  });
});

async function elementId(app, selector) {
  const found = await app.request("POST", "/element", { using: "css selector", value: selector });
  return Object.values(found)[0];
}

test("local storage survives a restart", async () => {
  const dataHome = freshDataHome();
  const first = await launchApp({ dataHome });
  await first.waitFor("return document.readyState === 'complete'");
  await first.execute("localStorage.setItem('kestovar-check', 'kept across runs')");
  await first.close();
  const second = await launchApp({ dataHome });
  try {
    await second.waitFor("return document.readyState === 'complete'");
    assert.equal(await second.execute("return localStorage.getItem('kestovar-check')"), "kept across runs");
    assert.ok(existsSync(path.join(dataHome, "KestovarByVeltrane", "webview")));
  } finally {
    await second.close();
  }
});
