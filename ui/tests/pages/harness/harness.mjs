// The art area's Chromium tests: the page bundle of ./entry.ts on a blank page, served on 127.0.0.1
// beside the static export (for the skin masks and skins) and the shared sample content (/fixtures/...).
import { existsSync } from "node:fs";
import { readFile, stat } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { rolldown } from "rolldown";
import { pageDefines } from "../../bundle-defines.mjs";
import { rawImports } from "../../raw-imports.mjs";
import { startLoopbackServer } from "../../support/loopback-server.mjs";
import { launchChromium } from "../browser.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const ui = path.resolve(here, "../../..");
export const exportRoot = path.join(ui, "out");
export const fixtures = path.resolve(ui, "../../shared/fixtures");
export const hasFixtures = existsSync(fixtures);

/** The page bundle of ./entry.ts (or another entry file) as one script; `define` replaces more names. */
export async function bundleHarness(entry = path.join(here, "entry.ts"), define = {}) {
  const build = await rolldown({
    input: entry,
    platform: "browser",
    plugins: [rawImports],
    // Client-component markers mean nothing outside Next.
    onLog: (level, log, handler) => log.code !== "MODULE_LEVEL_DIRECTIVE" && handler(level, log),
    tsconfig: path.join(ui, "tsconfig.json"),
    transform: {
      define: {
        ...pageDefines({
          NEXT_PUBLIC_PRODUCT_SERVICE_URL: "http://127.0.0.1:9",
          NEXT_PUBLIC_GAME_VERSIONS_URL: "http://127.0.0.1:9/versions.json",
          NODE_ENV: "test",
        }),
        ...define,
      },
    },
  });
  const { output } = await build.generate({
    format: "iife",
    codeSplitting: false,
    // Next's client modules read process.env, which only Next's own bundler fills.
    banner: "var process = { env: { NODE_ENV: 'test' } };",
  });
  await build.close();
  return output[0].code;
}

const TYPES = { ".png": "image/png", ".jpg": "image/jpeg", ".js": "text/javascript", ".html": "text/html" };

async function fileAnswer(file) {
  try {
    if (!(await stat(file)).isFile()) return null;
    return { type: TYPES[path.extname(file)] ?? "application/octet-stream", body: await readFile(file) };
  } catch {
    return null;
  }
}

/** Serves the harness page and its files on 127.0.0.1; `extra` answers further routes (path -> bytes). */
export async function serveHarness(script, extra = {}) {
  const server = await startLoopbackServer(async (request, response) => {
    const route = decodeURIComponent(request.url.split("?")[0]);
    let answer;
    if (route === "/") answer = { type: "text/html", body: '<!doctype html><meta charset="utf-8"><script src="/harness.js"></script>' };
    else if (route === "/harness.js") answer = { type: "text/javascript", body: script };
    else if (extra[route]) answer = { type: "application/octet-stream", body: extra[route] };
    else if (route.startsWith("/fixtures/")) answer = await fileAnswer(path.join(fixtures, path.posix.normalize(route.slice(9))));
    else answer = await fileAnswer(path.join(exportRoot, path.posix.normalize(route)));
    response.writeHead(answer ? 200 : 404, { "Content-Type": answer?.type ?? "text/plain" });
    response.end(answer?.body ?? "not found");
  });
  return server;
}

/** Starts the server and Chromium; `page` has `window.kv` (see entry.ts, or the entry given). */
export async function openHarness(entry) {
  const server = await serveHarness(await bundleHarness(entry));
  const context = await launchChromium();
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error));
  const close = async () => {
    await context.close();
    await server.close();
  };
  try {
    await page.goto(server.url + "/");
    await page.waitForFunction(() => Boolean(window.kv), undefined, { timeout: 30000 });
  } catch (error) {
    // A harness that never starts must not keep the test process alive.
    await close();
    throw new Error(`the harness page did not start: ${errors.map(String).join("; ") || error}`, { cause: error });
  }
  return { page, url: server.url, errors, close };
}
