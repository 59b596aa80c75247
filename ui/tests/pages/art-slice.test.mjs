// The art slice in Debian's Chromium, on the host stand-in: each slot's size and conversion rules with
// real images, list uploads, bad input, the archive loader and the export under the submission names.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { hasFixtures, openHarness } from "./harness/harness.mjs";

let harness;
let page;

before(async () => {
  harness = await openHarness();
  page = harness.page;
});
after(async () => harness?.close());

/** Uploads one generated image into a single slot of a fresh project; answers the result and the slot. */
function uploadOne(kind, width, height, name, type = "image/png", packType = "world") {
  return page.evaluate(
    async ([kind, width, height, name, type, packType]) => {
      const { store } = kv.openProject(packType);
      const file = await kv.imageFile(width, height, name, type);
      const result = await store.getState().onKeyArtFileChange([file], kind, "fileList");
      const arts = store.getState().project.arts;
      return { result, art: await kv.describeArt(arts[kind]), worldIcon: await kv.describeArt(arts.worldIcon), flags: [arts.customKeyArt, arts.customPanorama] };
    },
    [kind, width, height, name, type, packType],
  );
}

describe("single slots", () => {
  // [slot, width, height, file name, bytes, held name, held type, icon size] or a refusal's correctSize
  const cases = [
    ["keyArt", 1920, 1080, "key.png", "image/png", "key.jpg", "image/jpeg"],
    ["keyArt", 1920, 1080, "key.jpg", "image/jpeg", "key.jpg", "image/jpeg"],
    ["keyArt", 1920, 1080, "KEY.PNG", "image/png", "KEY.PNG", "image/png"],
    ["keyArt", 1280, 720, "small.png", "image/png", "1920 x 1080px"],
    ["partnerArt", 1920, 1080, "partner.jpeg", "image/jpeg", "partner.jpg", "image/jpeg"],
    ["partnerArt", 1920, 1081, "partner.jpg", "image/jpeg", "1920 x 1080px"],
    ["worldIcon", 800, 450, "world.jpeg", "image/jpeg", "world.jpeg", "image/jpeg"],
    ["worldIcon", 800, 450, "world.png", "image/png", "world.jpg", "image/jpeg"],
    ["worldIcon", 1920, 1080, "world.png", "image/png", "800 x 450px"],
    ["packIcon", 64, 64, "icon.png", "image/png", "icon.jpg", "image/jpeg", "64x64"],
    ["packIcon", 256, 256, "icon.jpg", "image/jpeg", "icon.jpg", "image/jpeg", "256x256"],
    ["packIcon", 128, 128, "icon.png", "image/png", "64 x 64 or 256 x 256px"],
    ["behaviorPackIcon", 256, 256, "bp.png", "image/png", "bp.png", "image/png", "256x256"],
    ["resourcePackIcon", 64, 64, "rp.jpg", "image/jpeg", "rp.png", "image/png", "64x64"],
    ["textureIcon", 256, 256, "t.jpeg", "image/jpeg", "t.png", "image/png", "256x256"],
    ["textureIcon", 100, 100, "t.png", "image/png", "64 x 64 or 256 x 256px"],
    ["panorama", 2053, 450, "pano.png", "image/png", "pano.jpg", "image/jpeg"],
    ["panorama", 4000, 450, "pano.jpg", "image/jpeg", "pano.jpg", "image/jpeg"],
    ["panorama", 999, 450, "pano.jpg", "image/jpeg", "[1000-4000] x 450px"],
    ["panorama", 4001, 450, "pano.jpg", "image/jpeg", "[1000-4000] x 450px"],
    ["panorama", 2000, 449, "pano.jpg", "image/jpeg", "[1000-4000] x 450px"],
  ];
  for (const [kind, width, height, name, type, heldName, heldType, iconSize] of cases) {
    const accepted = heldType !== undefined;
    test(`${kind} ${width} x ${height} ${name}: ${accepted ? `held as ${heldName}` : `refused, ${heldName}`}`, async () => {
      const { result, art } = await uploadOne(kind, width, height, name, type);
      if (!accepted) {
        assert.deepEqual(result, { success: false, message: "project.views.art.errors.imageDifferentSize", correctSize: heldName, fileName: name });
        assert.equal(art, null);
        return;
      }
      assert.deepEqual(result, { success: true });
      assert.equal(art.name, heldName);
      assert.equal(art.type, heldType);
      assert.deepEqual(art.size, [width, height]);
      assert.equal(heldType === "image/png" ? art.png : art.jpeg, true, "the bytes are what the type says");
      assert.equal(art.display, "blob:");
      assert.equal(art.path, "");
      assert.equal(art.iconSize, iconSize);
    });
  }

  test("the key art fills the world icon of a world project, not of a dynamic world", async () => {
    const world = await uploadOne("keyArt", 1920, 1080, "key.png", "image/png", "world");
    assert.deepEqual(world.flags, [true, undefined]);
    assert.equal(world.worldIcon.name, "key.jpg");
    assert.equal(world.worldIcon.type, "image/jpeg");
    assert.deepEqual(world.worldIcon.size, [800, 450]);
    assert.equal(world.worldIcon.display, "data:");
    const dynamic = await uploadOne("keyArt", 1920, 1080, "key.png", "image/png", "dynamic_world");
    assert.equal(dynamic.worldIcon, null);
    const panorama = await uploadOne("panorama", 1200, 450, "p.jpg", "image/jpeg");
    assert.deepEqual(panorama.flags, [undefined, true]);
  });

  test("a pack icon fills the behaviour and resource pack icons as transparent-capable PNGs", async () => {
    const icons = await page.evaluate(async () => {
      const { store } = kv.openProject("world", "Moon Base", { autoImportPackIcon: true });
      // A half-transparent PNG: the copies keep its alpha, the JPEG pack icon cannot.
      const canvas = kv.paintedCanvas(64, 64, "rgba(200, 40, 40, 0.5)");
      const file = await kv.canvasFile(canvas, "icon.png", "image/png");
      await store.getState().onKeyArtFileChange([file], "packIcon", "fileList");
      const arts = store.getState().project.arts;
      return {
        pack: await kv.describeArt(arts.packIcon),
        rp: await kv.describeArt(arts.resourcePackIcon),
        bp: await kv.describeArt(arts.behaviorPackIcon),
        ownDisplay: arts.resourcePackIcon.url_blob_path !== arts.behaviorPackIcon.url_blob_path,
      };
    });
    assert.equal(icons.pack.type, "image/jpeg");
    for (const icon of [icons.rp, icons.bp]) {
      assert.deepEqual([icon.name, icon.type, icon.png, icon.iconSize, icon.size], ["icon.png", "image/png", true, "64x64", [64, 64]]);
      assert.ok(Math.abs(icon.corner[3] - 128) <= 2, `alpha ${icon.corner[3]}`);
    }
    assert.equal(icons.ownDisplay, true, "each copy owns its display address");
  });

  test("the real sample art meets the slots' sizes", { skip: !hasFixtures && "../shared/fixtures is absent" }, async () => {
    const answers = await page.evaluate(async () => {
      const sample = async (name) => {
        const blob = await (await fetch(`/fixtures/creator-tools/art/aopwmoremobs_${name}.jpg`)).blob();
        return new File([blob], `aopwmoremobs_${name}.jpg`, { type: "image/jpeg" });
      };
      const cases = [
        ["MarketingKeyArt", "keyArt"],
        ["MarketingKeyArt", "marketingArts"],
        ["MarketingScreenshot_1", "marketingArts"],
        ["Thumbnail", "worldIcon"],
        ["packicon", "packIcon"],
        ["panorama", "panorama"],
        ["screenshot_1", "storeArts"],
        ["screenshot_1", "keyArt"],
      ];
      const found = [];
      for (const [name, kind] of cases) {
        const { store } = kv.openProject("world");
        const file = await sample(name);
        const answer = kind.endsWith("Arts")
          ? ((await store.getState().onUploadMultipleArtFiles([file], kind, "fileList"))[0] ?? { success: true })
          : await store.getState().onKeyArtFileChange([file], kind, "fileList");
        found.push([name, kind, answer.success ? "accepted" : answer.correctSize]);
      }
      return found;
    });
    assert.deepEqual(answers, [
      ["MarketingKeyArt", "keyArt", "accepted"],
      ["MarketingKeyArt", "marketingArts", "accepted"],
      ["MarketingScreenshot_1", "marketingArts", "1920 x 1080px"],
      ["Thumbnail", "worldIcon", "accepted"],
      ["packicon", "packIcon", "accepted"],
      ["panorama", "panorama", "accepted"],
      ["screenshot_1", "storeArts", "accepted"],
      ["screenshot_1", "keyArt", "1920 x 1080px"],
    ]);
  });
});

describe("list uploads", () => {
  test("twelve marketing arts: ten favourites, and a store art drawn from each", async () => {
    const result = await page.evaluate(async () => {
      const { store } = kv.openProject("world");
      const files = await Promise.all(Array.from({ length: 12 }, (_, i) => kv.imageFile(1920, 1080, `shot${i}.png`)));
      const refusals = await store.getState().onUploadMultipleArtFiles(files, "marketingArts", "fileList");
      const { marketingArts, storeArts } = store.getState().project.arts;
      return {
        refusals,
        favourites: marketingArts.map((art) => art.favorite),
        names: marketingArts.map((art) => art.file.name),
        store: await Promise.all(storeArts.map(kv.describeArt)),
      };
    });
    assert.deepEqual(result.refusals, []);
    assert.deepEqual(result.favourites, [...Array(10).fill(true), false, false]);
    assert.deepEqual(
      result.names,
      Array.from({ length: 12 }, (_, i) => `shot${i}.jpg`),
    );
    assert.equal(result.store.length, 12);
    for (const art of result.store) assert.deepEqual([art.size, art.display, art.jpeg], [[800, 450], "data:", true]);
  });

  test("a file of another format is refused and the others go on", async () => {
    const result = await page.evaluate(async () => {
      const { store } = kv.openProject("world");
      const files = [await kv.imageFile(1920, 1080, "a.gif"), await kv.imageFile(1920, 1080, "b.jpg", "image/jpeg"), await kv.imageFile(1920, 1080, "c.png")];
      const refusals = await store.getState().onUploadMultipleArtFiles(files, "marketingArts", "fileList");
      return { refusals, count: store.getState().project.arts.marketingArts.length };
    });
    assert.deepEqual(result, { refusals: [{ success: false, message: "project.views.art.errors.imageInvalidFormat", fileName: "a.gif" }], count: 2 });
  });

  test("store arts stop at ten", async () => {
    const result = await page.evaluate(async () => {
      const { store } = kv.openProject("world");
      const eight = await Promise.all(Array.from({ length: 8 }, (_, i) => kv.imageFile(800, 450, `s${i}.jpg`, "image/jpeg")));
      await store.getState().onUploadMultipleArtFiles(eight, "storeArts", "fileList");
      const four = await Promise.all(Array.from({ length: 4 }, (_, i) => kv.imageFile(800, 450, `t${i}.jpg`, "image/jpeg")));
      const refusals = await store.getState().onUploadMultipleArtFiles(four, "storeArts", "fileList");
      return { refusals: refusals.map((r) => r.message), count: store.getState().project.arts.storeArts.length };
    });
    assert.deepEqual(result, { refusals: ["project.views.art.errors.tooManyStoreArts"], count: 10 });
  });

  test("a form event's files are used and its default action prevented", async () => {
    const result = await page.evaluate(async () => {
      const { store } = kv.openProject("world");
      let prevented = false;
      const event = { target: { files: [await kv.imageFile(1920, 1080, "m.jpg", "image/jpeg")] }, preventDefault: () => (prevented = true) };
      await store.getState().onUploadMultipleArtFiles(event, "marketingArts", "form");
      return { prevented, count: store.getState().project.arts.marketingArts.length };
    });
    assert.deepEqual(result, { prevented: true, count: 1 });
  });
});

describe("bad input", () => {
  test("files that are not images, or are broken, are refused with a message and change nothing", async () => {
    const result = await page.evaluate(async () => {
      const { store } = kv.openProject("world");
      const before = JSON.stringify(store.getState().project.arts);
      const text = new File(["just some words"], "notes.png", { type: "image/png" });
      const good = await kv.imageFile(1920, 1080, "good.jpg", "image/jpeg");
      const goodBytes = new Uint8Array(await good.arrayBuffer());
      const brokenJpeg = new File([goodBytes.slice(0, 600)], "broken.jpg", { type: "image/jpeg" });
      const brokenPng = new File([new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10, 1, 2, 3])], "broken.png", { type: "image/png" });
      const answers = [];
      for (const file of [text, brokenJpeg, brokenPng]) answers.push((await store.getState().onKeyArtFileChange([file], "keyArt", "fileList")).message);
      answers.push((await store.getState().onUploadMultipleArtFiles([good, brokenJpeg], "marketingArts", "fileList"))[0].message);
      answers.push((await store.getState().onKeyArtFileChange([], "keyArt", "fileList")).message);
      answers.push((await store.getState().onUploadMultipleArtFiles([], "marketingArts", "fileList"))[0].message);
      const unchanged = JSON.stringify(store.getState().project.arts) === before;
      const afterwards = await store.getState().onKeyArtFileChange([good], "keyArt", "fileList");
      store.setState({ project: null });
      answers.push((await store.getState().onKeyArtFileChange([good], "keyArt", "fileList")).message);
      answers.push((await store.getState().onUploadMultipleArtFiles([good], "marketingArts", "fileList"))[0].message);
      const errors = store
        .getState()
        .outputLogs.filter((log) => log.type === "ERROR")
        .map((log) => log.message.split(" | ")[0]);
      return { answers, unchanged, afterwards, errors };
    });
    assert.deepEqual(result.answers, [
      "bw.unknownError",
      "bw.unknownError",
      "bw.unknownError",
      "bw.unknownError",
      "project.views.art.errors.noFileFound",
      "project.views.art.errors.noFileFound",
      "pack.errors.noPack",
      "pack.errors.noPack",
    ]);
    assert.equal(result.unchanged, true);
    assert.deepEqual(result.afterwards, { success: true }, "the slot still takes a good image");
    assert.ok(result.errors.includes("[ERROR] [processing] [onKeyArtFileChange] → Error processing files"));
    assert.ok(result.errors.includes("[ERROR] [processing] [onUploadMultipleArtFiles] → Error processing files"));
  });

  test("a 100 MB image is refused by its size and the page goes on", async () => {
    const result = await page.evaluate(async () => {
      const { store } = kv.openProject("world");
      // Noise does not compress: 5400 x 5400 random pixels make a PNG of about 100 MB.
      const side = 5400;
      const canvas = document.createElement("canvas");
      canvas.width = side;
      canvas.height = side;
      const context = canvas.getContext("2d");
      const band = context.createImageData(side, 100);
      for (let y = 0; y < side; y += 100) {
        for (let at = 0; at < band.data.length; at += 65536) crypto.getRandomValues(band.data.subarray(at, at + 65536));
        for (let alpha = 3; alpha < band.data.length; alpha += 4) band.data[alpha] = 255;
        context.putImageData(band, 0, y);
      }
      const huge = await kv.canvasFile(canvas, "huge.png", "image/png");
      canvas.width = 0;
      const answer = await store.getState().onKeyArtFileChange([huge], "keyArt", "fileList");
      const next = await store.getState().onKeyArtFileChange([await kv.imageFile(1920, 1080, "k.jpg", "image/jpeg")], "keyArt", "fileList");
      return { megabytes: Math.round(huge.size / 1e6), answer, next };
    });
    assert.ok(result.megabytes >= 95, `${result.megabytes} MB`);
    assert.deepEqual(result.answer, { success: false, message: "project.views.art.errors.imageDifferentSize", correctSize: "1920 x 1080px", fileName: "huge.png" });
    assert.deepEqual(result.next, { success: true });
  });
});

describe("copies and archives", () => {
  test("duplicateDefaultIcon takes the pack icon, else the world icon drawn at 256 x 256", async () => {
    const result = await page.evaluate(async () => {
      const fromPack = kv.openProject("world").store;
      await fromPack.getState().onKeyArtFileChange([await kv.imageFile(64, 64, "i.png")], "packIcon", "fileList");
      const a = await fromPack.getState().duplicateDefaultIcon("behaviorPackIcon");
      const fromWorld = kv.openProject("world").store;
      await fromWorld.getState().onKeyArtFileChange([await kv.imageFile(800, 450, "w.jpg", "image/jpeg")], "worldIcon", "fileList");
      const b = await fromWorld.getState().duplicateDefaultIcon("resourcePackIcon");
      const neither = kv.openProject("world").store;
      const c = await neither.getState().duplicateDefaultIcon("resourcePackIcon");
      return {
        answers: [a, b, c],
        bp: await kv.describeArt(fromPack.getState().project.arts.behaviorPackIcon),
        rp: await kv.describeArt(fromWorld.getState().project.arts.resourcePackIcon),
        logged: neither.getState().outputLogs.some((log) => log.message.includes("No Pack Icon found to duplicate")),
      };
    });
    assert.deepEqual(result.answers, [{ success: true }, { success: true }, { success: false }]);
    assert.deepEqual([result.bp.type, result.bp.iconSize], ["image/png", "64x64"]);
    assert.deepEqual([result.rp.type, result.rp.iconSize, result.rp.size], ["image/png", "256x256", [256, 256]]);
    assert.equal(result.logged, true);
  });

  test("loadArtsFromFile takes the art of an archive's art folders", async () => {
    const result = await page.evaluate(async () => {
      const { store } = kv.openProject("world");
      const zip = new kv.JSZip();
      const put = async (name, width, height) => zip.file(name, await kv.imageFile(width, height, "x.jpg", "image/jpeg"));
      await put("Marketing Art/Moon_MarketingKeyArt.jpg", 1920, 1080);
      await put("Marketing Art/Moon_PartnerArt.jpg", 1920, 1080);
      await put("Marketing Art/Moon_MarketingScreenshot_0.jpg", 1920, 1080);
      await put("Marketing Art/Moon_MarketingArt_1.jpg", 1920, 1080);
      await put("Marketing Art/notes.jpg", 1920, 1080);
      await put("Store Art/Moon_screenshot_0.jpg", 800, 450);
      await put("Store Art/Moon_panorama.jpg", 2053, 450);
      await put("Store Art/Moon_packicon_0.jpg", 256, 256);
      await put("world_icon.jpeg", 800, 450);
      await put("Content/world_template/world_icon.jpeg", 800, 450);
      const archive = await kv.JSZip.loadAsync(await zip.generateAsync({ type: "uint8array" }));
      await store.getState().loadArtsFromFile(archive);
      const arts = store.getState().project.arts;
      return {
        single: ["keyArt", "partnerArt", "panorama", "packIcon", "worldIcon"].map((slot) => arts[slot]?.file.name),
        marketing: arts.marketingArts.map((art) => art.file.name),
        store: arts.storeArts.length,
      };
    });
    assert.deepEqual(result, {
      single: ["Marketing Art/Moon_MarketingKeyArt.jpg", "Marketing Art/Moon_PartnerArt.jpg", "Store Art/Moon_panorama.jpg", "Store Art/Moon_packicon_0.jpg", "world_icon.jpeg"],
      marketing: ["Marketing Art/Moon_MarketingScreenshot_0.jpg", "Marketing Art/Moon_MarketingArt_1.jpg"],
      // One drawn from each marketing art, and the archive's own.
      store: 3,
    });
  });
});

describe("export", () => {
  test("a world project's art goes out under the submission names, as JPEG, favourites first", async () => {
    const result = await page.evaluate(async () => {
      const { store, bridge, appData } = kv.openProject("world", "Moon Base");
      const get = store.getState;
      const colours = ["#ff0000", "#00ff00", "#0000ff", "#ffff00", "#ff00ff", "#00ffff"];
      // The key art's bytes are PNG under a ".jpg" name: the export still writes a JPEG.
      await get().onKeyArtFileChange([await kv.imageFile(1920, 1080, "key.jpg", "image/png", "#808080")], "keyArt", "fileList");
      await get().onKeyArtFileChange([await kv.imageFile(1920, 1080, "partner.png")], "partnerArt", "fileList");
      await get().onKeyArtFileChange([await kv.imageFile(256, 256, "icon.png")], "packIcon", "fileList");
      await get().onKeyArtFileChange([await kv.imageFile(2053, 450, "pano.jpg", "image/jpeg")], "panorama", "fileList");
      const shots = await Promise.all(colours.map((colour, i) => kv.imageFile(1920, 1080, `shot${i}.png`, "image/png", colour)));
      await get().onUploadMultipleArtFiles(shots, "marketingArts", "fileList");
      // Six favourites at upload; the third stops being one, so it goes last.
      get().toggleFavouriteMarketingArt(2);
      const saved = await get().saveAllArts();
      await get().renameArts(kv.art.STEVE_SKIN && "MoonBase");
      const out = `${appData}/Projects/${get().project.uuid}/out`;
      const files = {};
      for (const folder of ["Marketing Art", "Store Art"]) {
        for (const name of bridge.fs.list(`${out}/${folder}`)) {
          const decoded = await kv.decode(new Blob([bridge.fs.readBytes(`${out}/${folder}/${name}`)]));
          files[`${folder}/${name}`] = { size: [decoded.width, decoded.height], jpeg: decoded.head[0] === 0xff && decoded.head[1] === 0xd8, centre: decoded.corner.slice(0, 3) };
        }
      }
      const arts = get().project.arts;
      const firstRun = Object.keys(files);
      // A second run: packaging clears both folders, then exports again.
      bridge.fs.remove(`${out}/Marketing Art`);
      bridge.fs.remove(`${out}/Store Art`);
      await get().saveAllArts();
      await get().renameArts("MoonBase");
      const secondRun = [...bridge.fs.list(`${out}/Marketing Art`).map((n) => `Marketing Art/${n}`), ...bridge.fs.list(`${out}/Store Art`).map((n) => `Store Art/${n}`)];
      return {
        saved,
        top: bridge.fs.list(out),
        files,
        firstRun,
        secondRun,
        thumbnail: { display: arts.thumbnail.url_blob_path.slice(0, 23), name: arts.thumbnail.file.name, path: arts.thumbnail.path.slice(out.length) },
        paths: arts.marketingArts.map((art) => art.path.slice(out.length)),
        keyArtPath: arts.keyArt.path.slice(out.length),
      };
    });
    assert.deepEqual(result.saved, { success: true });
    assert.deepEqual(result.top, ["Marketing Art", "Store Art"], "no art file is left directly in the work tree");
    const screenshots = Array.from({ length: 6 }, (_, i) => `MoonBase_MarketingScreenshot_${i}.jpg`);
    assert.deepEqual(
      Object.keys(result.files).sort(),
      [
        ...["MoonBase_MarketingKeyArt.jpg", ...screenshots, "MoonBase_PartnerArt.jpg"].map((n) => `Marketing Art/${n}`),
        ...["MoonBase_Thumbnail_0.jpg", "MoonBase_packicon_0.jpg", "MoonBase_panorama.jpg", ...Array.from({ length: 6 }, (_, i) => `MoonBase_screenshot_${i}.jpg`)].map(
          (n) => `Store Art/${n}`,
        ),
      ].sort(),
    );
    assert.deepEqual(result.secondRun.sort(), result.firstRun.sort(), "a second packaging writes the same names");
    for (const [name, file] of Object.entries(result.files)) assert.equal(file.jpeg, true, `${name} is a JPEG`);
    const sizeOf = (name) => result.files[name].size;
    assert.deepEqual(sizeOf("Marketing Art/MoonBase_MarketingKeyArt.jpg"), [1920, 1080]);
    assert.deepEqual(sizeOf("Store Art/MoonBase_Thumbnail_0.jpg"), [800, 450]);
    assert.deepEqual(sizeOf("Store Art/MoonBase_packicon_0.jpg"), [256, 256]);
    assert.deepEqual(sizeOf("Store Art/MoonBase_panorama.jpg"), [2053, 450]);
    assert.deepEqual(sizeOf("Store Art/MoonBase_screenshot_0.jpg"), [800, 450]);
    // Favourites first in their order, then the one that is not.
    const dominant = (name) => result.files[`Marketing Art/${name}`].centre.map((c) => (c > 127 ? 1 : 0)).join("");
    assert.deepEqual(screenshots.map(dominant), ["100", "010", "110", "101", "011", "001"]);
    assert.deepEqual(result.thumbnail, { display: "data:image/jpeg;base64,", name: "MoonBase_Thumbnail_0.jpg", path: "/Store Art/MoonBase_Thumbnail_0.jpg" });
    assert.deepEqual(
      result.paths,
      screenshots.map((n) => `/Marketing Art/${n}`),
    );
    assert.equal(result.keyArtPath, "/Marketing Art/MoonBase_MarketingKeyArt.jpg");
  });
});
