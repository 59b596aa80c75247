// Faults of the packaging run in Debian's Chromium on the host stand-in: the UUID service down, a skin
// image that cannot be written, a second run during the first, hostile skin names, a cancelled save
// dialog, a failed check and an archive that cannot be written.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { startLoopbackServer } from "../support/loopback-server.mjs";
import { openHarness } from "./harness/harness.mjs";
import { packagingEntry } from "./packaging-support.mjs";

let harness;
let page;

before(async () => {
  harness = await openHarness(packagingEntry);
  page = harness.page;
});
after(async () => harness?.close());

const UUID_V1 = /^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const manifestUuids = (run) =>
  Object.entries(run.texts)
    .filter(([file]) => file.endsWith("manifest.json"))
    .flatMap(([, text]) => {
      const json = JSON.parse(text);
      return [json.header.uuid, ...json.modules.map((module) => module.uuid)];
    });

/** A UUID service on 127.0.0.1 that answers every request with `lines` (or the status given). */
async function uuidService(answer) {
  const requests = [];
  const server = await startLoopbackServer((request, response) => {
    requests.push(request.url);
    const { status = 200, body = "" } = answer(request.url);
    response.writeHead(status, { "Access-Control-Allow-Origin": "*", "Content-Type": "text/plain" });
    response.end(body);
  });
  return { url: server.url, requests, close: server.close };
}

function run(packType, { forced = false, before = "", options = {} } = {}) {
  return page.evaluate(
    async ([packType, forced, before, options]) => {
      await kv.openRun(await kv.completeProject(packType, options));
      await new Function("kv", `return (async () => { ${before} })()`)(kv);
      return kv.runPackaging(forced);
    },
    [packType, forced, before, options],
  );
}

describe("the UUID service", () => {
  test.afterEach?.(() => page.evaluate(() => kv.configureUuidService("")));

  test("when it answers, its version-1 uuids go into the manifests", async () => {
    let next = 0;
    const service = await uuidService((url) => {
      const count = Number(url.split("/").pop());
      const lines = Array.from({ length: count }, () => `5c3e0b3a-8f1d-11ee-b9d1-${String(++next).padStart(12, "0")}`);
      return { body: lines.join("\r\n") };
    });
    try {
      const answer = await run("world", { before: `kv.configureUuidService(${JSON.stringify(service.url)});` });
      assert.ok(service.requests.every((url) => url.startsWith("/api/version1/")));
      const uuids = manifestUuids(answer);
      assert.ok(
        uuids.every((uuid) => uuid.startsWith("5c3e0b3a-8f1d-11ee-b9d1-")),
        uuids.join(),
      );
      assert.equal(new Set(uuids).size, uuids.length);
    } finally {
      await service.close();
      await page.evaluate(() => kv.configureUuidService(""));
    }
  });

  for (const [label, answer] of [
    ["down (503)", () => ({ status: 503, body: "maintenance" })],
    ["answering no uuid", () => ({ body: "<html>hello</html>" })],
  ]) {
    test(`when it is ${label}, every manifest still gets valid, distinct version-1 uuids`, async () => {
      const service = await uuidService(answer);
      try {
        const result = await run("mashup", { before: `kv.configureUuidService(${JSON.stringify(service.url)});` });
        assert.equal(result.flags.outputZipFile, "/Users/tester/Downloads/package.zip");
        const uuids = manifestUuids(result);
        assert.equal(uuids.length, 10);
        assert.equal(new Set(uuids).size, uuids.length);
        for (const uuid of uuids) assert.match(uuid, UUID_V1);
        const packIds = ["world_behavior_packs.json", "world_resource_packs.json"].map((f) => JSON.parse(result.texts[`Content/world_template/${f}`])[0].pack_id);
        for (const id of packIds) assert.match(id, UUID_V1);
      } finally {
        await service.close();
        await page.evaluate(() => kv.configureUuidService(""));
      }
    });
  }
});

describe("a skin image that cannot be written", () => {
  test("fails a normal run with its message, before any archive is made", async () => {
    const result = await run("skin", { before: `kv.failWritesEndingWith("custom_Mage.png");` });
    assert.equal(result.flags.packagingError, true);
    assert.equal(result.flags.outputZipFile, undefined);
    assert.deepEqual(result.packagePack, []);
    assert.ok(result.toasts.some((t) => t.id === "skin-pack-error" && t.title === "Failed to save the image of the skin Mage"));
    assert.ok(!result.toasts.some((t) => t.id === "packaged-successfully"));
  });

  test("is passed over by a forced run, which says the package is unfinished and ends as a finished run", async () => {
    const result = await run("skin", { forced: true, before: `kv.failWritesEndingWith("custom_Mage.png");` });
    assert.equal(result.packagePack.length, 1);
    assert.equal(result.flags.outputZipFile, "/Users/tester/Downloads/package.zip");
    assert.ok(result.toasts.some((t) => t.id === "packaged-successfully" && t.type === "warning" && t.title === "Unfinished package saved"));
    assert.ok(result.logs.some((line) => line.startsWith("[WARN]") && line.includes("custom_Mage.png")));
  });
});

describe("a forced run over a failed check", () => {
  const fiveSkins = ["Ana", "Ben", "Cid", "Dee", "Eve"].map((name) => [name, "default", "paid"]);
  for (const [label, packType, before, options] of [
    ["five skins", "skin", "", { skins: fiveSkins }],
    ["an empty world name", "world", `kv.state.store.getState().project.worldPack.world.texts[0].packName = "";`, {}],
  ]) {
    test(`with ${label} writes the archive and says the package is unfinished`, async () => {
      const result = await run(packType, { forced: true, before, options });
      assert.equal(result.flags.outputZipFile, "/Users/tester/Downloads/package.zip");
      const shown = result.toasts.find((t) => t.id === "packaged-successfully");
      assert.deepEqual([shown?.type, shown?.title], ["warning", "Unfinished package saved"]);
      assert.ok(result.logs.some((line) => line.startsWith("[WARN]") && line.includes("Passed over")));
    });
  }
});

test("a second run started during the first is refused, and only one archive is written", async () => {
  const result = await page.evaluate(async () => {
    await kv.openRun(await kv.completeProject("texture"));
    const release = kv.holdSaveDialog();
    const first = kv.state.store.getState().packageProject();
    for (const end = Date.now() + 10000; !kv.state.store.getState().packagingRunning && Date.now() < end;) {
      await new Promise((resolve) => setTimeout(resolve, 10));
    }
    const whileRunning = kv.state.store.getState().packagingRunning;
    await kv.state.store.getState().packageProject(true);
    release("/Users/tester/Downloads/first.zip");
    await first;
    return { whileRunning, ...kv.summary() };
  });
  assert.equal(result.whileRunning, true);
  assert.ok(result.toasts.some((t) => t.id === "packaging-in-progress" && t.title === "A package is already being made; wait until it is finished"));
  assert.equal(result.packagePack.length, 1);
  assert.equal(result.flags.outputZipFile, "/Users/tester/Downloads/first.zip");
  assert.equal(result.flags.packagingRunning, false);
});

test("hostile skin names never leave the skin folder, and every texture is a .png", async () => {
  const skins = [
    ["../../../escape", "default", "paid"],
    ["..\\..\\win", "slim", "paid"],
    ["custom_../../../x", "default", "paid"],
    ["custom_Name", "default", "paid"],
    ["Twin!", "default", "paid"],
    ["Twin?", "default", "paid"],
  ];
  const result = await run("skin", { options: { skins } });
  assert.equal(result.flags.packagingError, false, JSON.stringify(result.logs.filter((l) => l.includes("ERROR"))));
  const skinFiles = result.paths.filter((p) => p.startsWith("Content/skin_pack/") && p.endsWith(".png"));
  assert.equal(skinFiles.length, 6);
  const entries = JSON.parse(result.texts["Content/skin_pack/skins.json"]).skins;
  assert.equal(new Set(entries.map((e) => e.texture)).size, 6);
  assert.equal(new Set(entries.map((e) => e.localization_name)).size, 6);
  for (const entry of entries) {
    assert.match(entry.texture, /^[A-Za-z0-9_.-]+\.png$/);
    assert.ok(skinFiles.includes(`Content/skin_pack/${entry.texture}`), entry.texture);
  }
  const outside = await page.evaluate(() => kv.state.bridge.fs.paths().filter((p) => !p.startsWith(kv.OUT) && /escape|win|\/x$/.test(p)));
  assert.deepEqual(outside, []);
});

test("a world icon uploaded as a PNG under another name than '.png' goes into the submission as a JPEG", async () => {
  for (const name of ["WORLD.PNG", "world.jpg"]) {
    const head = await page.evaluate(async (name) => {
      await kv.openRun(await kv.completeProject("world"));
      const file = await kv.imageFile(800, 450, name, "image/png");
      const upload = await kv.state.store.getState().onKeyArtFileChange({ target: { files: [file] } }, "worldIcon", "form");
      const held = [...new Uint8Array(await kv.state.store.getState().project.arts.worldIcon.file.arrayBuffer()).slice(0, 3)];
      const result = await kv.runPackaging();
      const written = kv.state.bridge.fs.readBytes(`${kv.OUT}/Content/world_template/world_icon.jpeg`);
      return { upload: upload.success, held, written: [...written.slice(0, 3)], success: result.toasts.some((t) => t.id === "packaged-successfully") };
    }, name);
    assert.deepEqual(head, { upload: true, held: [0x89, 0x50, 0x4e], written: [0xff, 0xd8, 0xff], success: true }, name);
  }
});

describe("runs that end early", () => {
  test("a cancelled save dialog says so, sets no error, and has removed the exported art", async () => {
    const result = await page.evaluate(async () => {
      await kv.openRun(await kv.completeProject("world"));
      kv.state.bridge.fs.writeFile(`${kv.OUT}/Marketing Art/old.jpg`, "old");
      return kv.runPackaging(false, null);
    });
    assert.equal(result.flags.packagingError, false);
    assert.ok(result.toasts.some((t) => t.title === "You have to select an output folder"));
    assert.ok(!result.paths.some((p) => p.startsWith("Marketing Art")));
    assert.deepEqual(result.packagePack, []);
  });

  test("a failed check names its part, with the type's id, and touches nothing", async () => {
    const result = await run("world_texture", { before: `kv.state.store.getState().project.worldPack.world.texts[0].packDescription = "";` });
    assert.ok(result.toasts.some((t) => t.id === "world_texture-pack-error-check" && t.title === "You need to set a description for the World Pack"));
    assert.deepEqual(result.paths, []);
    assert.equal(result.flags.packagingError, true);
  });

  test("an archive the host cannot write shows its error, never the success", async () => {
    const result = await run("texture", { before: `kv.state.bridge.handle("package_pack", () => false);` });
    assert.equal(result.flags.packagingError, true);
    assert.equal(result.flags.outputZipFile, undefined);
    assert.ok(result.toasts.some((t) => t.id === "packaging-archive-error"));
    assert.ok(!result.toasts.some((t) => t.id === "packaged-successfully"));
  });

  test("a forced run of a project without art still writes the packs and the archive, and says it is unfinished", async () => {
    const result = await run("world", {
      forced: true,
      before: `const s = kv.state.store; s.setState({ project: { ...s.getState().project, arts: { ...s.getState().project.arts, keyArt: null, partnerArt: null, marketingArts: [], storeArts: [], panorama: null, packIcon: null, worldIcon: null } } });`,
    });
    assert.equal(result.packagePack.length, 1);
    assert.ok(result.paths.includes("Content/world_template/manifest.json"));
    assert.ok(!result.paths.includes("Content/world_template/world_icon.jpeg"));
    assert.ok(result.toasts.some((t) => t.title === "Unfinished package saved"));
  });

  // The package page shows its success screen once no run is on, no error is raised and the archive is set.
  for (const [label, favourites] of [
    ["fewer than five favourite marketing arts", 2],
    ["no favourite marketing art", 0],
  ]) {
    test(`a forced run with ${label} ends like every finished run: the archive is set, no flag holds the page`, async () => {
      const result = await run("world", {
        forced: true,
        before: `const s = kv.state.store; const arts = s.getState().project.arts; s.setState({ project: { ...s.getState().project, arts: { ...arts, marketingArts: arts.marketingArts.map((art, i) => ({ ...art, favorite: i < ${favourites} })) } } });`,
      });
      assert.equal(result.packagePack.length, 1);
      assert.deepEqual(result.flags, { packaging: false, packagingError: false, packagingRunning: false, outputZipFile: "/Users/tester/Downloads/package.zip" });
      assert.ok(result.toasts.some((t) => t.id === "packaged-successfully" && t.type === "warning" && t.title === "Unfinished package saved"));
    });
  }
});
