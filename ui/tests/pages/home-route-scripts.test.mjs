// The home route's first frame: only what the window bar, the start-up gate and the home page need runs
// before it. The import, packaging, art and editor code, the dialogs and the large libraries only they use
// load when first used. A module is recognised in the export by the texts of its own source that survive
// minification: each guarded module must be found in some script of the export, and in none of the home
// route's. Together they stay within half of the script the route once ran.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { fileURLToPath } from "node:url";
import { EXPORT_FOLDER, HOME_ROUTE_SCRIPT_LIMIT, homeRouteScripts } from "../../scripts/home-route-scripts.mjs";
import { openPage, startBrowser } from "./app-page.mjs";

const UI = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

const LOADED_LATER = {
  "the import code": [
    "import/analyze.ts",
    "import/pack-layout.ts",
    "import/part-readers.ts",
    "import/import-modal.tsx",
    "import/slice/import-run.ts",
    "import/slice/import-slice.ts",
    "store/migrate.ts",
  ],
  "the packaging code": ["packaging/packaging-run.ts", "packaging/world-writer.ts", "packaging/checks.ts", "packaging/page/package-page.tsx", "packaging/packaging-slice.ts"],
  "the art code": [
    "art/images/psd.ts",
    "art/page/art-step-page.tsx",
    "art/page/screenshot-grid.tsx",
    "art/slice/art-uploads.ts",
    "art/slice/art-saving.ts",
    "art/slice/art-removal.ts",
    "art/images/convert.ts",
  ],
  "the editors": ["editors/skin-pack/skin-pack-page.tsx", "editors/packs/world-pack-page.tsx", "editors/packs/pack-panels.tsx"],
  "the dialogs": ["app/_settings/settings-modal.tsx", "app/_modals/delete-project-modal.tsx"],
};

// Libraries are recognised by texts of their own builds.
const LIBRARIES = {
  "the crash-report SDK": "sentry_key",
  "the animation library": "data-framer-appear-id",
  "the HTTP client": "Request failed with status code",
  "the inflate library the archive reader uses": "invalid distance too far back",
  "the 3-D renderer": "WebGLRenderer",
  "the tooltips' primitives": "--radix-tooltip-trigger-width",
  "the positioning the tooltips and menus share": "--radix-popper-available-width",
};

function sourceFiles(folder = UI, found = []) {
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    if (["node_modules", "out", ".next", "tests", "test-results", "fixtures"].includes(entry.name)) continue;
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) sourceFiles(full, found);
    else if (/\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name)) found.push(full);
  }
  return found;
}

/** The string literals of a source of at least 16 characters, without escapes. */
function literals(source) {
  return [...source.matchAll(/"([^"\\\n]{16,})"|`([^`\\$\n]{16,})`/g)].map((match) => match[1] ?? match[2]);
}

let exportScripts;
let homeScripts;
let browser;

before(async () => {
  const chunks = path.join(EXPORT_FOLDER, "_next/static/chunks");
  exportScripts = readdirSync(chunks)
    .filter((name) => name.endsWith(".js"))
    .map((name) => readFileSync(path.join(chunks, name), "utf8"));
  homeScripts = homeRouteScripts().map((script) => ({ ...script, text: readFileSync(script.file, "utf8") }));
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
});

test("no script of the home route carries the code that loads when first used", () => {
  const sources = new Map(sourceFiles().map((file) => [path.relative(UI, file).split(path.sep).join("/"), readFileSync(file, "utf8")]));
  const elsewhere = (text, own) => [...sources].some(([name, source]) => name !== own && source.includes(text));
  const markers = {};
  for (const [what, modules] of Object.entries(LOADED_LATER)) {
    for (const module of modules) {
      assert.ok(sources.has(module), `${module} (${what}) is no longer a source; name its successor here`);
      const own = literals(sources.get(module)).filter((text) => !elsewhere(text, module) && exportScripts.some((script) => script.includes(text)));
      assert.ok(own.length > 0, `${module} (${what}): none of its texts is found in the export`);
      markers[`${module} (${what})`] = own;
    }
  }
  for (const [what, text] of Object.entries(LIBRARIES)) {
    assert.ok(
      exportScripts.some((script) => script.includes(text)),
      `${what}: "${text}" is found in no script of the export`,
    );
    markers[what] = [text];
  }
  for (const script of homeScripts) {
    for (const [what, texts] of Object.entries(markers)) {
      const found = texts.find((text) => script.text.includes(text));
      assert.equal(found, undefined, `${script.src}, run before the home route's first frame, holds ${what} ("${found}")`);
    }
  }
});

test("the home route's scripts before its first frame stay within half of the 1.33 MB they were", () => {
  const bytes = homeScripts.reduce((total, script) => total + script.bytes, 0);
  const largest = [...homeScripts]
    .sort((a, b) => b.bytes - a.bytes)
    .slice(0, 5)
    .map((script) => `${script.src} ${script.bytes}`);
  assert.ok(bytes <= HOME_ROUTE_SCRIPT_LIMIT, `${bytes} bytes, more than ${HOME_ROUTE_SCRIPT_LIMIT}; the largest: ${largest.join(", ")}`);
});

test("every script fetched before the first frame is named by the document: no chain of chunk requests", async () => {
  const page = await openPage(browser, "/", { bridge: false });
  try {
    await page.waitForSelector("[data-tile]", { timeout: 15000 });
    const { painted, fetched } = await page.evaluate(() => {
      const paint = performance.getEntriesByName("first-contentful-paint")[0];
      const scripts = performance.getEntriesByType("resource").filter((entry) => entry.initiatorType === "script" || entry.name.endsWith(".js"));
      return { painted: paint?.startTime ?? null, fetched: scripts.map((entry) => ({ url: new URL(entry.name).pathname, start: entry.startTime })) };
    });
    assert.notEqual(painted, null, "the page painted");
    const named = new Set(homeScripts.map((script) => script.src));
    const beforePaint = fetched.filter((entry) => entry.start < painted).map((entry) => entry.url);
    assert.ok(beforePaint.length > 0);
    assert.deepEqual(
      beforePaint.filter((url) => !named.has(url)),
      [],
    );
  } finally {
    await page.close();
  }
});
