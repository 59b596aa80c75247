// What the page may send the host: bounded JSON, host commands held to the scope, and commands that
// never stall the window.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { focusDialog, pickInChooser } from "./chooser.mjs";
import { launchApp } from "./driver.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";

let app;
let appData;
let outside; // a folder no scope opens
before(async () => {
  app = await launchApp();
  outside = tempFolder("outside");
  appData = (await app.invoke("plugin:path|resolve_directory", { directory: 14 })).value;
  mkdirSync(appData, { recursive: true });
});
after(async () => {
  await app?.close();
  if (outside) rmSync(outside, { recursive: true, force: true });
});

// Posts a JSON text as it stands: the page's own invoke could not even serialise the deepest of these.
function postRaw(command, text) {
  return app.evaluate(
    `const response = await fetch("/__kestovar_ipc/" + encodeURIComponent(args[0]), {
       method: "POST", headers: { "Content-Type": "application/json" }, body: args[1] });
     return [response.status, await response.text()];`,
    command,
    text,
  );
}

test("JSON arguments too deep or too large are refused at once, and the host answers on", async () => {
  const deep = (depth) => "[".repeat(depth) + "]".repeat(depth);
  const cases = [
    ["plugin:fs|exists", `{"path":${deep(1_000_000)}}`, "nested deeper than 128 levels"],
    ["copy_folder_command", `{"sourcePath":${deep(1_000_000)},"targetPath":"x"}`, "nested deeper than 128 levels"],
    ["plugin:event|emit", `{"event":"e","payload":{"a":${deep(100_000)}}}`, "nested deeper than 128 levels"],
    ["plugin:fs|exists", JSON.stringify({ path: "/" + "a".repeat(5 << 20) }), "larger than 4 MiB"],
  ];
  for (const [command, body, reason] of cases) {
    assert.deepEqual((await postRaw(command, body)).value, [400, `invalid args for command ${command}: the arguments are ${reason}`]);
  }
  assert.deepEqual(await app.invoke("plugin:path|join", { paths: ["/a", "b"] }), { ok: true, value: "/a/b" });
});

test("host commands keep to the scope until the user picks a folder or a file", async () => {
  // No sub-folder: the chooser would select the first one when it opens the folder.
  const source = path.join(outside, "pack");
  mkdirSync(source, { recursive: true });
  writeFileSync(path.join(source, "manifest.json"), "{}");
  writeFileSync(path.join(source, "pack_icon.png"), "png");
  execFileSync("zip", ["-qr", path.join(outside, "pack.zip"), "pack"], { cwd: outside });
  const work = path.join(appData, "Projects", "scoped", "out");
  const autostart = path.join(outside, "autostart");

  const refused = (command, key, value) => ({
    ok: false,
    error: `invalid args \`${key}\` for command \`${command}\`: forbidden path: ${value}`,
  });
  assert.deepEqual(await app.invoke("copy_folder_command", { sourcePath: source, targetPath: work }), refused("copy_folder_command", "sourcePath", source));
  assert.deepEqual(
    await app.invoke("decompress_zip_file", { filePath: path.join(appData, "missing.zip"), fileTargetPath: autostart, deleteFile: false }),
    refused("decompress_zip_file", "fileTargetPath", autostart),
  );
  assert.deepEqual(await app.invoke("package_pack", { path: work, finalFilePath: path.join(outside, "out.zip") }),
    refused("package_pack", "finalFilePath", path.join(outside, "out.zip")));
  assert.equal(existsSync(autostart), false);

  const folderTitle = "Pick e2e import folder";
  const folder = app.invoke("plugin:dialog|open", { options: { title: folderTitle, directory: true, recursive: true, defaultPath: outside } });
  await pickInChooser(folderTitle, `${source}/`);
  assert.deepEqual(await folder, { ok: true, value: source });
  assert.deepEqual(await app.invoke("copy_folder_command", { sourcePath: source, targetPath: work }), { ok: true, value: true });
  assert.equal(readFileSync(path.join(work, "pack_icon.png"), "utf8"), "png");
  // The pick reaches that folder and what lies below it, nothing beside it.
  assert.deepEqual(
    await app.invoke("decompress_zip_file", { filePath: path.join(outside, "pack.zip"), fileTargetPath: work, deleteFile: false }),
    refused("decompress_zip_file", "filePath", path.join(outside, "pack.zip")),
  );

  const saveTitle = "Save e2e package";
  const archive = path.join(outside, "package.zip");
  const saved = app.invoke("plugin:dialog|save", { options: { title: saveTitle, defaultPath: archive } });
  await focusDialog(saveTitle); // the proposed name is taken as it stands
  execFileSync("xdotool", ["key", "Return"]);
  assert.deepEqual(await saved, { ok: true, value: archive });
  assert.deepEqual(await app.invoke("package_pack", { path: work, finalFilePath: archive }), { ok: true, value: true });
  assert.ok(execFileSync("unzip", ["-Z1", archive]).toString().includes("pack_icon.png"));
});

test("extraction runs beside the window: other commands answer meanwhile, in-order ones wait their turn", async () => {
  const source = path.join(appData, "big-src");
  mkdirSync(source, { recursive: true });
  for (const name of ["a.bin", "b.bin", "c.bin"]) writeFileSync(path.join(source, name), Buffer.alloc(80 << 20));
  const archive = path.join(appData, "big.zip");
  execFileSync("zip", ["-q1r", archive, "."], { cwd: source });
  rmSync(source, { recursive: true });
  const target = path.join(appData, "Projects", "big", "out");

  const answer = await app.evaluate(
    `const invoke = window.__KESTOVAR_INTERNALS__.invoke;
     const answers = [];
     const extraction = invoke("decompress_zip_file", { filePath: args[0], fileTargetPath: args[1], deleteFile: false })
       .then((value) => answers.push("extracted " + value));
     const front = invoke("bring_to_front", {}).then(() => answers.push("front"));
     let finished = false;
     Promise.all([extraction, front]).then(() => (finished = true));
     let answeredDuring = 0;
     while (!finished) {
       await invoke("plugin:app|version");
       if (answers.length === 0) answeredDuring++;
     }
     return { answers, answeredDuring };`,
    archive,
    target,
  );
  assert.equal(answer.ok, true, answer.error);
  assert.deepEqual(answer.value.answers, ["extracted true", "front"]);
  assert.ok(answer.value.answeredDuring > 0, "a command was answered while the extraction ran");
  assert.equal(readFileSync(path.join(target, "c.bin")).length, 80 << 20);
  rmSync(path.join(appData, "Projects", "big"), { recursive: true });
  rmSync(archive);
});
