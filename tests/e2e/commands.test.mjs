// The host's nine commands through the real window.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { freshDataHome, launchApp } from "./driver.mjs";
import { startLocalServer } from "../../ui/tests/support/loopback-server.mjs";

const versions = { windows: { stable: "1.21.50", versions: ["1.21.40", "1.21.50"] }, other: {} };

let app;
let server;
let launcherLog;
let appData;

before(async () => {
  server = await startLocalServer((request) =>
    request.url === "/versions.json" ? { body: JSON.stringify(versions) } : { status: 500, body: "down" },
  );
  const dataHome = freshDataHome();
  appData = path.join(dataHome, "KestovarByVeltrane");
  launcherLog = path.join(dataHome, "launcher.log");
  const launcher = path.join(dataHome, "fake-launcher.sh");
  writeFileSync(launcher, `#!/bin/sh\nprintf '%s\\n' "$@" >> '${launcherLog}'\n`);
  chmodSync(launcher, 0o755);
  app = await launchApp({
    dataHome,
    env: { KESTOVAR_DESKTOP_LAUNCHER: launcher, KESTOVAR_GAME_VERSIONS_URL: `${server.url}/versions.json` },
  });
  await app.waitFor("return Boolean(window.__KESTOVAR_INTERNALS__)");
});
after(async () => {
  await app?.close();
  await server?.close();
});

function makeTree(root, files) {
  for (const [name, content] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(root, name)), { recursive: true });
    writeFileSync(path.join(root, name), content);
  }
}

test("open_something hands the path to the desktop launcher and waits for it", async () => {
  assert.deepEqual(await app.invoke("open_something", { path: appData }), { ok: true, value: true });
  assert.equal(readFileSync(launcherLog, "utf8"), `${appData}\n`);
  assert.deepEqual(await app.invoke("open_something", {}), {
    ok: false,
    error: "invalid args `path` for command `open_something`: command open_something missing required key path",
  });
});

test("get_bedrock_windows_versions reads the configured document", async () => {
  const answer = await app.invoke("get_bedrock_windows_versions");
  assert.equal(answer.ok, true, JSON.stringify(answer));
  assert.deepEqual(answer.value, versions.windows);
});

test("get_device_unique_id answers the same identifier each time", async () => {
  const first = await app.invoke("get_device_unique_id");
  const second = await app.invoke("get_device_unique_id");
  assert.equal(first.ok, true);
  assert.equal(typeof first.value, "string");
  assert.ok(first.value.length > 0);
  assert.deepEqual(second, first);
  const machineId = existsSync("/etc/machine-id") ? readFileSync("/etc/machine-id", "utf8").trim() : null;
  if (machineId) assert.ok(!first.value.replaceAll("-", "").includes(machineId), "the raw machine id never leaves the machine");
});

test("bring_to_front answers at once", async () => {
  assert.deepEqual(await app.invoke("bring_to_front"), { ok: true, value: null });
});

test("copy_folder_command copies a folder into the work tree", async () => {
  const source = path.join(appData, "import-source");
  makeTree(source, { "manifest.json": "{}", "textures/a.png": "png", ".git/config": "x" });
  const target = path.join(appData, "Projects", "p1", "out", "Content");
  assert.deepEqual(await app.invoke("copy_folder_command", { sourcePath: source, targetPath: target }), { ok: true, value: true });
  assert.equal(readFileSync(path.join(target, "textures/a.png"), "utf8"), "png");
  assert.equal(existsSync(path.join(target, ".git")), false);
});

test("package_pack zips the work tree and decompress_zip_file extracts it again", async () => {
  const tree = path.join(appData, "Projects", "p2", "out");
  makeTree(tree, { "Content/world_template/manifest.json": '{"a":1}', "Content/world_template/db/CURRENT": "db", "Marketing Art/key.jpg": "jpg" });
  const archive = path.join(appData, "Downloads-test", "pack.zip");
  mkdirSync(path.dirname(archive), { recursive: true });
  const packaged = await app.invoke("package_pack", { path: tree, finalFilePath: archive, excludedFolders: ["db"] });
  assert.deepEqual(packaged, { ok: true, value: true });
  execFileSync("unzip", ["-tq", archive]);
  const listing = execFileSync("unzip", ["-Z1", archive]).toString();
  assert.ok(listing.includes("Content/world_template/manifest.json"), listing);
  assert.ok(!listing.includes("/db/"), listing);

  const target = path.join(appData, "Projects", "p3", "out");
  const extracted = await app.invoke("decompress_zip_file", { filePath: archive, fileTargetPath: target, deleteFile: false });
  assert.deepEqual(extracted, { ok: true, value: true });
  assert.equal(readFileSync(path.join(target, "Content/world_template/manifest.json"), "utf8"), '{"a":1}');
});

test("decompress_addon_zip_file moves the packs under behavior_packs and resource_packs", async () => {
  const source = path.join(appData, "addon-src");
  makeTree(source, { "My BP/manifest.json": '{"bp":1}', "My RP/manifest.json": '{"rp":1}' });
  const archive = path.join(appData, "addon.mcaddon");
  execFileSync("zip", ["-qr", archive, "My BP", "My RP"], { cwd: source });
  const target = path.join(appData, "Projects", "p4", "out");
  const answer = await app.invoke("decompress_addon_zip_file", {
    filePath: archive,
    fileTargetPath: target,
    deleteFile: true,
    bpFolderName: "My BP",
    rpFolderName: "My RP",
  });
  assert.deepEqual(answer, { ok: true, value: true });
  assert.equal(readFileSync(path.join(target, "behavior_packs/My BP/manifest.json"), "utf8"), '{"bp":1}');
  assert.equal(readFileSync(path.join(target, "resource_packs/My RP/manifest.json"), "utf8"), '{"rp":1}');
  assert.equal(existsSync(archive), false);
  // Not an archive: the reason in place of true, and the file stays.
  const notZip = path.join(appData, "not-a.zip");
  writeFileSync(notZip, "plain text");
  assert.deepEqual(await app.invoke("decompress_zip_file", { filePath: notZip, fileTargetPath: target, deleteFile: true }), {
    ok: true,
    value: { reason: "not_an_archive", values: {} },
  });
  assert.equal(existsSync(notZip), true);
});
