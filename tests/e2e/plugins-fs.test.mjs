// The file-system, path and dialog plugins as the page reaches them in the real window.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, statSync, symlinkSync, writeFileSync } from "node:fs";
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
  const answer = await app.invoke("plugin:path|resolve_directory", { directory: 14 });
  assert.equal(answer.ok, true, answer.error);
  appData = answer.value;
});
after(async () => {
  await app?.close();
  if (outside) rmSync(outside, { recursive: true, force: true });
});


// Writes bytes from inside the page, as the page's own file helper does.
function writeFromPage(filePath, text, options = {}) {
  return app.evaluate(
    `const bytes = new TextEncoder().encode(args[1]);
     return await window.__KESTOVAR_INTERNALS__.invoke("plugin:fs|write_file", bytes, {
       headers: { path: encodeURIComponent(args[0]), options: JSON.stringify(args[2]) } });`,
    filePath,
    text,
    options,
  );
}

function readTextFromPage(filePath) {
  return app.evaluate(
    `const bytes = await window.__KESTOVAR_INTERNALS__.invoke("plugin:fs|read_file", { path: args[0] });
     return new TextDecoder().decode(bytes);`,
    filePath,
  );
}

test("allowed file commands answer inside the application data folder", async () => {
  const folder = path.join(appData, "Projects", "e2e project");
  assert.deepEqual(await app.invoke("plugin:fs|mkdir", { path: folder, options: { recursive: true } }), { ok: true, value: null });
  const joined = await app.invoke("plugin:path|join", { paths: [folder, "project.json"] });
  assert.equal(joined.value, path.join(folder, "project.json"));

  assert.deepEqual(await writeFromPage(joined.value, '{"name":"Ünïcode"}'), { ok: true, value: null });
  assert.equal(readFileSync(joined.value, "utf8"), '{"name":"Ünïcode"}');
  assert.deepEqual(await readTextFromPage(joined.value), { ok: true, value: '{"name":"Ünïcode"}' });
  assert.deepEqual(await app.evaluate("return await window.__KESTOVAR__.fs.readTextFile(args[0]);", joined.value), {
    ok: true,
    value: '{"name":"Ünïcode"}',
  });
  assert.deepEqual(await app.invoke("plugin:fs|exists", { path: joined.value }), { ok: true, value: true });
  assert.deepEqual(await app.invoke("plugin:fs|read_dir", { path: folder }), {
    ok: true,
    value: [{ name: "project.json", isDirectory: false, isFile: true, isSymlink: false }],
  });
  const info = await app.invoke("plugin:fs|stat", { path: joined.value });
  assert.equal(info.value.size, Buffer.byteLength('{"name":"Ünïcode"}'));
  assert.equal(info.value.mtime, Math.floor(statSync(joined.value).mtimeMs));

  assert.deepEqual(await app.invoke("plugin:fs|remove", { path: folder, options: { recursive: true } }), { ok: true, value: null });
  assert.deepEqual(await app.invoke("plugin:fs|exists", { path: folder }), { ok: true, value: false });
});

test("a path outside the scope and one with '..' are refused", async () => {
  const secret = path.join(outside, "secret.txt");
  writeFileSync(secret, "secret");
  assert.deepEqual(await app.invoke("plugin:fs|read_file", { path: secret }), { ok: false, error: `forbidden path: ${secret}` });

  const climbing = `${appData}/../../${path.relative("/", secret)}`;
  assert.deepEqual(await app.invoke("plugin:fs|read_file", { path: climbing }), { ok: false, error: `forbidden path: ${climbing}` });
  assert.deepEqual(await app.invoke("plugin:fs|remove", { path: secret }), { ok: false, error: `forbidden path: ${secret}` });

  const target = path.join(outside, "written.txt");
  assert.deepEqual(await writeFromPage(target, "nope"), { ok: false, error: `forbidden path: ${target}` });
  assert.equal(readFileSync(secret, "utf8"), "secret");
  assert.throws(() => statSync(target));
});

test("a 100 MB write_file with bytes completes, every byte in place", async (t) => {
  const target = path.join(appData, "big.bin");
  const size = 100 * 1024 * 1024;
  const answer = await app.evaluate(
    `const bytes = new Uint8Array(${size});
     for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 31 + (i >> 20)) & 255;
     const start = performance.now();
     await window.__KESTOVAR_INTERNALS__.invoke("plugin:fs|write_file", bytes, {
       headers: { path: encodeURIComponent(args[0]), options: "{}" } });
     return performance.now() - start;`,
    target,
  );
  assert.equal(answer.ok, true, answer.error);
  t.diagnostic(`100 MB write_file took ${answer.value.toFixed(1)} ms`);
  const expected = Buffer.alloc(size);
  for (let i = 0; i < size; i++) expected[i] = (i * 31 + (i >> 20)) & 255;
  assert.ok(readFileSync(target).equals(expected), "the file holds exactly the bytes the page sent");
  rmSync(target);
});

test("bytes written from the page stay the page's own: the buffer can still be handed to a worker", async () => {
  const target = path.join(appData, "handed-on.bin");
  const answer = await app.evaluate(
    `const bytes = new Uint8Array(3 * 1024 * 1024 + 5).map((_, i) => i % 253);
     await window.__KESTOVAR__.fs.writeFile(args[0], bytes);
     const moved = structuredClone(bytes.buffer, { transfer: [bytes.buffer] });
     return moved.byteLength;`,
    target,
  );
  assert.deepEqual(answer, { ok: true, value: 3 * 1024 * 1024 + 5 });
  const written = readFileSync(target);
  assert.equal(written.length, 3 * 1024 * 1024 + 5);
  assert.ok(written.every((byte, i) => byte === i % 253));
  rmSync(target);
});

test("a 64 MB read_file reaches the page whole, read by the page from the file the host opened", async () => {
  const source = path.join(appData, "big-read.bin");
  const size = 64 * 1024 * 1024 + 3;
  const bytes = Buffer.alloc(size);
  for (let i = 0; i < size; i++) bytes[i] = (i * 131 + (i >> 16)) & 255;
  writeFileSync(source, bytes);
  let expected = 0;
  for (let i = 0; i < size; i += 7) expected = (expected * 31 + bytes[i]) >>> 0;
  const answer = await app.evaluate(
    `const bytes = await window.__KESTOVAR__.fs.readFile(args[0]);
     let sum = 0;
     for (let i = 0; i < bytes.length; i += 7) sum = (Math.imul(sum, 31) + bytes[i]) >>> 0;
     // The page owns the buffer as any other: it can hand it on to a worker.
     const moved = structuredClone(bytes.buffer, { transfer: [bytes.buffer] });
     return [moved.byteLength, sum, bytes.byteLength];`,
    source,
  );
  assert.deepEqual(answer, { ok: true, value: [size, expected, 0] });
  rmSync(source);
});

// Names a text or JSON form of the listing would have to escape or could split wrongly.
const awkwardNames = ['line\nbreak.txt', 'quote " and back\\slash.json', "comma, and; semicolon", "emoji 🎨 ü.png", "tab\there", "f"];

// A small listing comes in the command's own answer, a large one in a file: both reach the page the same.
for (const [label, count] of [["a small listing", 10], ["a listing of 100,000 entries", 100000]]) {
  test(`${label} reaches the page whole, sorted, each name as it is with its kind`, async () => {
    const folder = path.join(appData, "listing");
    mkdirSync(folder, { recursive: true });
    const names = [...awkwardNames];
    for (let i = names.length; i < count; i++) names.push(`entry "${i}" \\ ü.json`);
    for (const name of names) writeFileSync(path.join(folder, name), "");
    mkdirSync(path.join(folder, "a folder"));
    symlinkSync("f", path.join(folder, "link"));
    const answer = await app.evaluate(
      `const entries = await window.__KESTOVAR__.fs.readDir(args[0]);
       return [entries.length, entries.filter((entry) => entry.name === "a folder" || entry.name === "link" || entry.name === "f"), entries.map((entry) => entry.name)];`,
      folder,
    );
    assert.equal(answer.ok, true, answer.error);
    const [listed, kinds, listedNames] = answer.value;
    const sorted = [...names, "a folder", "link"].sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
    assert.equal(listed, count + 2);
    assert.deepEqual(kinds, [
      { name: "a folder", isDirectory: true, isFile: false, isSymlink: false },
      { name: "f", isDirectory: false, isFile: true, isSymlink: false },
      { name: "link", isDirectory: false, isFile: false, isSymlink: true },
    ]);
    assert.deepEqual(listedNames, sorted);
    rmSync(folder, { recursive: true });
  });
}

// A JSON answer of more than 1 MiB reaches the page as a file the extension reads, as a listing does.
test("a JSON answer larger than 1 MiB reaches the page whole; a token that names no file is refused", async () => {
  const answer = await app.evaluate(
    `const part = 'é " \\\\ \\n 🎨 '.repeat(100000);
     const joined = await window.__KESTOVAR__.path.join("/", part);
     const files = window.__KESTOVAR_FILES__;
     const refused = (take) => new Promise((resolve) => take("no-such-token", () => resolve("taken"), resolve));
     return [joined === "/" + part, new TextEncoder().encode(joined).length > 1 << 20,
             await refused(files.takeText), await refused(files.takeJson)];`,
  );
  assert.deepEqual(answer, { ok: true, value: [true, true, "no file was sent for this answer", "no file was sent for this answer"] });
});

test("a command naming a body that was never sent ahead is refused and writes nothing", async () => {
  const target = path.join(appData, "partial.bin");
  const answer = await app.evaluate(
    `const orphan = await fetch("/__kestovar_ipc/" + encodeURIComponent("plugin:fs|write_file"), {
       method: "POST",
       headers: { "Content-Type": "application/octet-stream", "Kestovar-Body-Transfer": "no-such-transfer",
                  path: encodeURIComponent(args[0]), options: "{}" },
       body: new Uint8Array(0) });
     return [orphan.status, await orphan.text()];`,
    target,
  );
  assert.deepEqual(answer.value, [400, "the body of command plugin:fs|write_file did not arrive whole"]);
  assert.throws(() => statSync(target));
});

test("a file picked in the open dialog becomes readable for the rest of the run", async () => {
  const folder = path.join(outside, "import");
  mkdirSync(folder);
  const picked = path.join(folder, "picked-world.mcworld");
  writeFileSync(picked, "world bytes");
  writeFileSync(path.join(folder, "sibling.txt"), "not picked");
  assert.deepEqual(await app.invoke("plugin:fs|read_file", { path: picked }), { ok: false, error: `forbidden path: ${picked}` });

  const title = "Pick e2e file";
  const answer = app.invoke("plugin:dialog|open", {
    options: { title, filters: [{ name: "Worlds", extensions: ["mcworld"] }], defaultPath: folder },
  });
  await pickInChooser(title, picked);
  assert.deepEqual(await answer, { ok: true, value: picked });

  assert.deepEqual(await readTextFromPage(picked), { ok: true, value: "world bytes" });
  const sibling = path.join(folder, "sibling.txt");
  assert.deepEqual(await app.invoke("plugin:fs|read_file", { path: sibling }), { ok: false, error: `forbidden path: ${sibling}` });
});

test("confirm answers true for its OK button and false when dismissed", async () => {
  for (const [key, expected] of [["Return", true], ["Escape", false]]) {
    const title = `Confirm e2e ${key}`;
    const answer = app.invoke("plugin:dialog|confirm", { message: "Leave the project?", title, kind: "warning" });
    await focusDialog(title);
    execFileSync("xdotool", ["key", key]);
    assert.deepEqual(await answer, { ok: true, value: expected }, key);
  }
});
