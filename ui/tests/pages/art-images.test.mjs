// The art area's image functions in Debian's Chromium: real decoding, drawing and encoding.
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

describe("conversions", () => {
  test("convertToJpg and convertToPng keep the size and change name, type and bytes", async () => {
    const results = await page.evaluate(async () => {
      const { art, imageFile, decode } = kv;
      const png = await imageFile(640, 360, "photo.png", "image/png", "#c83c28");
      const cases = [
        await art.convertToJpg(png),
        await art.convertToJpg(await imageFile(10, 20, "photo", "image/png")),
        await art.convertToJpg(png, "defaultPartnerArt.jpg"),
        await art.convertToPng(await imageFile(256, 256, "icon.jpg", "image/jpeg")),
      ];
      return Promise.all(
        cases.map(async (file) => {
          const { width, height, head, corner } = await decode(file);
          return { name: file.name, type: file.type, width, height, head: head.slice(0, 4), centre: corner.slice(0, 3) };
        }),
      );
    });
    assert.deepEqual(
      results.map(({ name, type, width, height }) => [name, type, width, height]),
      [
        ["photo.jpg", "image/jpeg", 640, 360],
        ["photo.jpg", "image/jpeg", 10, 20],
        ["defaultPartnerArt.jpg", "image/jpeg", 640, 360],
        ["icon.png", "image/png", 256, 256],
      ],
    );
    assert.deepEqual(results[0].head.slice(0, 3), [0xff, 0xd8, 0xff]);
    assert.deepEqual(results[3].head, [137, 80, 78, 71]);
    for (const [channel, expected] of [200, 60, 40].entries()) {
      assert.ok(Math.abs(results[0].centre[channel] - expected) <= 6, `channel ${channel}: ${results[0].centre[channel]}`);
    }
  });

  test("convertToJpg encodes at quality 0.9", async () => {
    const { converted, at90, at50 } = await page.evaluate(async () => {
      const { art, canvasFile } = kv;
      // Noise, so that the encoder's quality shows in the size of its output.
      const canvas = document.createElement("canvas");
      canvas.width = 512;
      canvas.height = 512;
      const context = canvas.getContext("2d");
      const pixels = context.createImageData(512, 512);
      let seed = 7;
      for (let i = 0; i < pixels.data.length; i++) pixels.data[i] = i % 4 === 3 ? 255 : (seed = (seed * 1103515245 + 12345) & 0x7fffffff) % 256;
      context.putImageData(pixels, 0, 0);
      const png = await canvasFile(canvas, "noise.png", "image/png");
      return {
        converted: (await art.convertToJpg(png)).size,
        at90: (await canvasFile(canvas, "a.jpg", "image/jpeg", 0.9)).size,
        at50: (await canvasFile(canvas, "b.jpg", "image/jpeg", 0.5)).size,
      };
    });
    assert.ok(Math.abs(converted - at90) / at90 < 0.02, `${converted} against ${at90}`);
    assert.ok(converted > at50 * 1.3, `${converted} against ${at50} at quality 0.5`);
  });

  test("downscaleImage draws an 800 x 450 JPEG that keeps the source's name and path", async () => {
    const result = await page.evaluate(async () => {
      const { art, imageFile, decode } = kv;
      const file = await imageFile(1920, 1080, "key.jpg", "image/jpeg", "#20a050");
      const drawn = await art.downscaleImage({ url_blob_path: URL.createObjectURL(file), file, path: "Marketing Art/key.jpg", virtual_path: "x" }, 800, 450, "image/jpeg");
      const decoded = await decode(drawn.file);
      return {
        dataUrl: drawn.url_blob_path.slice(0, 23),
        name: drawn.file.name,
        type: drawn.file.type,
        path: drawn.path,
        virtual: drawn.virtual_path,
        size: [decoded.width, decoded.height],
        head: decoded.head.slice(0, 3),
        sameBytes: drawn.file.size === art.dataURLToArrayBuffer(drawn.url_blob_path).byteLength,
      };
    });
    assert.deepEqual(result, {
      dataUrl: "data:image/jpeg;base64,",
      name: "key.jpg",
      type: "image/jpeg",
      path: "Marketing Art/key.jpg",
      virtual: "",
      size: [800, 450],
      head: [0xff, 0xd8, 0xff],
      sameBytes: true,
    });
  });

  test("files that are not images are refused with the converters' errors", async () => {
    const errors = await page.evaluate(async () => {
      const { art } = kv;
      const revoked = [];
      const revoke = URL.revokeObjectURL;
      URL.revokeObjectURL = (url) => (revoked.push(url), revoke(url));
      const text = new File(["not an image"], "notes.png", { type: "image/png" });
      // A PNG signature with nothing decodable behind it.
      const corrupt = new File([new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82])], "broken.png", { type: "image/png" });
      const reasons = [];
      for (const attempt of [() => art.convertToJpg(text), () => art.convertToPng(corrupt), () => art.loadImage(corrupt)]) {
        reasons.push(
          await attempt().then(
            () => "resolved",
            (error) => String(error.message ?? error),
          ),
        );
      }
      URL.revokeObjectURL = revoke;
      return { reasons, loadImageReleased: revoked.length };
    });
    assert.deepEqual(errors.reasons, ["Failed to load image", "Failed to load image", "Failed to load image broken.png"]);
    assert.ok(errors.loadImageReleased >= 3, "every object URL made for a file that did not decode is released");
  });

  test("dataURLToArrayBuffer gives the bytes of a base64 data URL", async () => {
    const bytes = await page.evaluate(() => Array.from(new Uint8Array(kv.art.dataURLToArrayBuffer("data:text/plain;base64,AAEC/w=="))));
    assert.deepEqual(bytes, [0, 1, 2, 255]);
  });
});

describe("Photoshop documents", () => {
  test("convertPsdToJpeg flattens a layered document made with ag-psd into its composite", async () => {
    const result = await page.evaluate(async () => {
      const { art, writePsd, paintedCanvas, decode } = kv;
      const composite = paintedCanvas(1920, 1080, "#d04020");
      const children = Array.from({ length: 6 }, (_, i) => ({ name: `layer ${i}`, canvas: paintedCanvas(1920, 1080, `hsl(${i * 60}, 80%, 50%)`) }));
      const bytes = writePsd({ width: 1920, height: 1080, canvas: composite, children });
      const jpeg = await art.convertPsdToJpeg(new File([bytes], "Art.PSD"));
      const decoded = await decode(jpeg);
      return { name: jpeg.name, type: jpeg.type, size: [decoded.width, decoded.height], head: decoded.head.slice(0, 3), pixel: decoded.corner.slice(0, 3) };
    });
    assert.equal(result.name, "Art.jpg");
    assert.equal(result.type, "image/jpeg");
    assert.deepEqual(result.size, [1920, 1080]);
    assert.deepEqual(result.head, [0xff, 0xd8, 0xff]);
    for (const [channel, expected] of [208, 64, 32].entries()) assert.ok(Math.abs(result.pixel[channel] - expected) <= 6, `${result.pixel}`);
  });

  test("a document cut off before its composite image is refused", async () => {
    const reason = await page.evaluate(async () => {
      const { art, writePsd, paintedCanvas } = kv;
      const whole = new Uint8Array(writePsd({ width: 100, height: 50, canvas: paintedCanvas(100, 50), children: [{ name: "a", canvas: paintedCanvas(100, 50) }] }));
      const view = new DataView(whole.buffer);
      let end = 26;
      for (let section = 0; section < 3; section++) end += 4 + view.getUint32(end);
      return art.convertPsdToJpeg(new File([whole.slice(0, end)], "cut.psd")).then(
        () => "resolved",
        (error) => error.name,
      );
    });
    assert.equal(reason, "RangeError");
  });
});

// The table of opaque columns per band of rows, written out again here so that the masks are
// checked against the layout rather than against the script that drew them.
const CLASSIC = [
  [
    0,
    7,
    [
      [8, 23],
      [40, 55],
    ],
  ],
  [8, 15, [[0, 63]]],
  [
    16,
    19,
    [
      [4, 11],
      [20, 35],
      [44, 51],
    ],
  ],
  [20, 31, [[0, 55]]],
  [
    32,
    35,
    [
      [4, 11],
      [20, 35],
      [44, 51],
    ],
  ],
  [36, 47, [[0, 55]]],
  [
    48,
    51,
    [
      [4, 11],
      [20, 27],
      [36, 43],
      [52, 59],
    ],
  ],
  [52, 63, [[0, 63]]],
];
const SLIM = [
  [
    0,
    7,
    [
      [8, 23],
      [40, 55],
    ],
  ],
  [8, 15, [[0, 63]]],
  [
    16,
    19,
    [
      [4, 11],
      [20, 35],
      [44, 49],
    ],
  ],
  [20, 31, [[0, 53]]],
  [
    32,
    35,
    [
      [4, 11],
      [20, 35],
      [44, 49],
    ],
  ],
  [36, 47, [[0, 53]]],
  [
    48,
    51,
    [
      [4, 11],
      [20, 27],
      [36, 41],
      [52, 57],
    ],
  ],
  [
    52,
    63,
    [
      [0, 45],
      [48, 61],
    ],
  ],
];
const opaqueIn = (table, x, y) => table.find(([from, to]) => y >= from && y <= to)[2].some(([a, b]) => x >= a && x <= b);

describe("skin masks", () => {
  test("a skin is left unmasked, with a warning, while the masks are not loaded", async () => {
    const warnings = [];
    const listener = (message) => message.type() === "warning" && warnings.push(message.text());
    page.on("console", listener);
    const alpha = await page.evaluate(() => {
      const canvas = kv.art.cleanUnusedPixels(kv.paintedCanvas(64, 64), false, true);
      return canvas.getContext("2d").getImageData(60, 0, 1, 1).data[3];
    });
    page.off("console", listener);
    assert.equal(alpha, 255);
    assert.ok(warnings.includes("Invalid mask for cleanUnusedPixels, returning original image canvas"), warnings.join("\n"));
  });

  for (const [file, table, size] of [
    ["steve_x64", CLASSIC, 64],
    ["steve_x128", CLASSIC, 128],
    ["alex_x64", SLIM, 64],
    ["alex_x128", SLIM, 128],
  ]) {
    test(`${file}.png holds exactly the mapped areas of the layout`, async () => {
      const pixels = await page.evaluate(async (name) => {
        const decoded = await kv.decode(await (await fetch(`/skin-masks/${name}.png`)).blob());
        return { width: decoded.width, height: decoded.height, rgba: decoded.rgba };
      }, file);
      assert.deepEqual([pixels.width, pixels.height], [size, size]);
      const scale = size / 64;
      const wrong = [];
      for (let y = 0; y < size; y++) {
        for (let x = 0; x < size; x++) {
          const [r, g, b, a] = pixels.rgba.slice((y * size + x) * 4, (y * size + x) * 4 + 4);
          const opaque = opaqueIn(table, Math.floor(x / scale), Math.floor(y / scale));
          const right = opaque ? a === 255 && r === 235 && g === 95 && b === 44 : a === 0;
          if (!right) wrong.push(`(${x}, ${y})`);
        }
      }
      assert.deepEqual(wrong.slice(0, 10), []);
    });
  }

  test("cleanUnusedPixels clears what the chosen model does not map", async () => {
    const probes = await page.evaluate(async () => {
      const { art, paintedCanvas } = kv;
      art.loadMasks();
      art.loadMasks();
      const alphaAt = (canvas, points) => points.map(([x, y]) => canvas.getContext("2d").getImageData(x, y, 1, 1).data[3]);
      const full = paintedCanvas(64, 64);
      // The masks load in the background; wait until all four are in use (each clears pixel (0, 0)).
      const allLoaded = () =>
        [
          [false, 64],
          [true, 64],
          [false, 128],
          [true, 128],
        ].every(([slim, size]) => alphaAt(art.cleanUnusedPixels(paintedCanvas(size, size), slim, size === 64), [[0, 0]])[0] === 0);
      for (let i = 0; i < 100 && !allLoaded(); i++) await new Promise((resolve) => setTimeout(resolve, 50));
      const classic = art.cleanUnusedPixels(full, false, true);
      const slim = art.cleanUnusedPixels(full, true, true);
      const big = art.cleanUnusedPixels(paintedCanvas(128, 128), false, false);
      const huge = art.cleanUnusedPixels(paintedCanvas(256, 256), true, false);
      const row0 = Array.from({ length: 64 }, (_, x) => alphaAt(classic, [[x, 0]])[0]);
      return {
        row0,
        classic: alphaAt(classic, [
          [60, 0],
          [55, 22],
          [63, 60],
        ]),
        slim: alphaAt(slim, [
          [55, 22],
          [53, 22],
          [48, 60],
          [46, 60],
        ]),
        big: alphaAt(big, [
          [111, 44],
          [112, 44],
          [0, 0],
        ]),
        // A 256 texture keeps its layout: the 128 mask enlarged twice.
        huge: alphaAt(huge, [
          [211, 88],
          [216, 88],
          [16, 0],
        ]),
        size: [huge.width, huge.height],
      };
    });
    const opaqueColumns = probes.row0.flatMap((alpha, x) => (alpha === 255 ? [x] : []));
    const expected = [...Array.from({ length: 16 }, (_, i) => 8 + i), ...Array.from({ length: 16 }, (_, i) => 40 + i)];
    assert.deepEqual(opaqueColumns, expected);
    assert.deepEqual(probes.classic, [0, 255, 255]);
    assert.deepEqual(probes.slim, [0, 255, 255, 0]);
    assert.deepEqual(probes.big, [255, 0, 0]);
    assert.deepEqual(probes.huge, [255, 0, 0]);
    assert.deepEqual(probes.size, [256, 256]);
  });

  test("cleanUnusedPixels falls back instead of failing", async () => {
    const sizes = await page.evaluate(() => {
      const { art } = kv;
      return [art.cleanUnusedPixels(null, false, true), art.cleanUnusedPixels({ width: "x" }, true, true)].map((c) => [c.width, c.height]);
    });
    assert.deepEqual(sizes, [
      [64, 64],
      [64, 64],
    ]);
  });
});

describe("default skins and skin detection", () => {
  test("STEVE_SKIN and ALEX_SKIN are frozen records of the two built-in textures", async () => {
    const result = await page.evaluate(async () => {
      const { art, decode } = kv;
      const skins = [art.STEVE_SKIN, art.ALEX_SKIN];
      try {
        art.STEVE_SKIN.name = "Other";
      } catch {
        // strict code throws; either way the record keeps its name
      }
      const changed = art.STEVE_SKIN.name !== "Steve";
      const textures = [];
      for (const image of [art.skinSteveImage, art.skinAlexImage]) {
        const bytes = new Uint8Array(await (await fetch(image.src)).arrayBuffer());
        const decoded = await decode(new Blob([bytes]));
        // Colour type at byte 25 of the header: 3 is a palette.
        const chunks = new TextDecoder("latin1").decode(bytes);
        textures.push({ size: [decoded.width, decoded.height], colourType: bytes[25], tRNS: chunks.includes("tRNS"), blur: image.blurDataURL.slice(0, 22), rgba: decoded.rgba });
      }
      return { skins: skins.map((s) => ({ ...s })), frozen: skins.every(Object.isFrozen), changed, textures };
    });
    assert.deepEqual(result.skins, [
      { file_name: "steve.png", name: "Steve", file_path: "/skins/steve_skin.png", url_blob_path: "/skins/steve_skin.png", price: "paid", model: "default" },
      { file_name: "alex.png", name: "Alex", file_path: "/skins/alex_skin.png", url_blob_path: "/skins/alex_skin.png", price: "paid", model: "slim" },
    ]);
    assert.equal(result.frozen, true);
    assert.equal(result.changed, false);
    for (const [index, table] of [CLASSIC, SLIM].entries()) {
      const texture = result.textures[index];
      assert.deepEqual(texture.size, [64, 64]);
      assert.equal(texture.colourType, 3, "a palette PNG");
      assert.equal(texture.tRNS, true, "with transparency");
      assert.equal(texture.blur, "data:image/png;base64,");
      // Paint only where the model maps a face; the head and body are painted.
      for (let y = 0; y < 64; y++) {
        for (let x = 0; x < 64; x++) {
          if (!opaqueIn(table, x, y)) assert.equal(texture.rgba[(y * 64 + x) * 4 + 3], 0, `(${x}, ${y}) outside the layout`);
        }
      }
      for (const [x, y] of [
        [12, 12],
        [24, 24],
      ])
        assert.equal(texture.rgba[(y * 64 + x) * 4 + 3], 255);
    }
  });

  test("detectSkinType tells the models apart by record, skins.json entry and pixels", async () => {
    const answers = await page.evaluate(async () => {
      const { art } = kv;
      const image = (src) =>
        new Promise((resolve) => {
          const i = new Image();
          i.onload = () => resolve(i);
          i.src = src;
        });
      const steve = await image(art.skinSteveImage.src);
      const alex = await image(art.skinAlexImage.src);
      const transparentProbe = kv.paintedCanvas(64, 64);
      transparentProbe.getContext("2d").clearRect(55, 22, 1, 1);
      return [
        await art.detectSkinType(steve, true),
        await art.detectSkinType(alex, true),
        await art.detectSkinType(transparentProbe, true),
        await art.detectSkinType(kv.paintedCanvas(64, 64), true),
        await art.detectSkinType({ ...art.STEVE_SKIN, model: "slim" }, true),
        await art.detectSkinType({ localization_name: "a", geometry: "geometry.humanoid.customSlim", texture: "a.png", type: "free" }, true),
        await art.detectSkinType({ localization_name: "a", geometry: "geometry.humanoid.custom", texture: "a.png", type: "free" }, true),
        await art.detectSkinType(kv.paintedCanvas(20, 20), false),
        await art.detectSkinType({ width: "x" }, true),
        await art.detectSkinType(null, true),
      ];
    });
    assert.deepEqual(answers, ["Steve", "Alex", "Alex", "Steve", "Alex", "Alex", "Steve", "Alex", "Steve", "Unknown"]);
  });

  test("detectSkinType on the real sample skins", { skip: !hasFixtures && "../shared/fixtures is absent" }, async () => {
    const answers = await page.evaluate(async () => {
      const image = (src) =>
        new Promise((resolve, reject) => {
          const i = new Image();
          i.onload = () => resolve(i);
          i.onerror = reject;
          i.src = src;
        });
      const found = {};
      for (const pack of ["sample_skins_good", "sample_skins_errors"]) {
        for (const skin of ["steve_skin", "alex_skin"]) {
          found[`${pack}/${skin}`] = await kv.art.detectSkinType(await image(`/fixtures/creator-tools/${pack}/${skin}.png`), true);
        }
      }
      return found;
    });
    assert.deepEqual(answers, {
      "sample_skins_good/steve_skin": "Steve",
      "sample_skins_good/alex_skin": "Alex",
      // Textures without an alpha channel are opaque everywhere: they read as the classic model.
      "sample_skins_errors/steve_skin": "Steve",
      "sample_skins_errors/alex_skin": "Steve",
    });
  });
});

describe("getSkinResolution", () => {
  test("reads the width from PNG and JPEG headers", async () => {
    const answers = await page.evaluate(async () => {
      const { art, imageFile } = kv;
      // A JPEG whose frame header comes after an application segment, with a progressive frame marker.
      const progressive = new Uint8Array([0xff, 0xd8, 0xff, 0xe0, 0x00, 0x04, 0x00, 0x00, 0xff, 0xc2, 0x00, 0x11, 0x08, 0x02, 0x00, 0x02, 0x00, 0x03]);
      return {
        png128: await art.getSkinResolution(await imageFile(128, 128, "a.png"), "a.png"),
        png96: await art.getSkinResolution(await imageFile(96, 96, "a.png"), "a.png"),
        jpeg64: await art.getSkinResolution(await imageFile(64, 64, "a.jpg", "image/jpeg"), "a.jpg"),
        jpeg512: await art.getSkinResolution(new Blob([progressive]), "p.jpg"),
        png1024: await art.getSkinResolution(await imageFile(1024, 1024, "a.png"), "a.png"),
        gif: await art.getSkinResolution(new Blob([new TextEncoder().encode("GIF89a\x40\x00\x40\x00")]), "a.gif"),
        missing: await art.getSkinResolution(null, "gone.png"),
        truncated: await art.getSkinResolution(new Blob([new Uint8Array([0xff, 0xd8, 0xff])]), "t.jpg"),
      };
    });
    assert.deepEqual(answers, { png128: "128x128", png96: null, jpeg64: "64x64", jpeg512: "512x512", png1024: "1024x1024", gif: null, missing: null, truncated: null });
  });
});
