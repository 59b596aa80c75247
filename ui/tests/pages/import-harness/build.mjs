// Bundles the harness and the archive worker for Chromium, in memory, with rolldown.
import path from "node:path";
import { fileURLToPath } from "node:url";
import { rolldown } from "rolldown";

const here = path.dirname(fileURLToPath(import.meta.url));
const uiDir = path.resolve(here, "../../..");

const options = (input) => ({
  input,
  platform: "browser",
  resolve: { alias: { "@": uiDir }, tsconfigFilename: path.join(uiDir, "tsconfig.json") },
  // Client-component markers mean nothing outside Next.
  onLog: (level, log, handler) => log.code !== "MODULE_LEVEL_DIRECTIVE" && handler(level, log),
  transform: {
    define: {
      "process.env.NEXT_PUBLIC_UUID_SERVICE_URL": '""',
      "process.env.NEXT_PUBLIC_PRODUCT_SERVICE_URL": '"http://127.0.0.1:9"',
      "process.env.NEXT_PUBLIC_GAME_VERSIONS_URL": '"http://127.0.0.1:9/versions.json"',
      "process.env.NEXT_PUBLIC_SENTRY_DSN": '""',
      "process.env.NODE_ENV": '"test"',
    },
  },
  plugins: [
    {
      name: "harness-worker",
      resolveId(source) {
        if (source.endsWith("/start-zip-worker")) return path.join(here, "start-zip-worker.ts");
        return null;
      },
    },
  ],
});

async function bundle(input) {
  const build = await rolldown(options(input));
  const { output } = await build.generate({ format: "esm", inlineDynamicImports: true });
  await build.close();
  return output[0].code;
}

/** The harness page's files: path -> [content type, body]. */
export async function buildImportHarness() {
  const [harness, worker] = await Promise.all([bundle(path.join(here, "harness.ts")), bundle(path.join(uiDir, "import/zip-worker.ts"))]);
  return {
    "/": ["text/html", '<!doctype html><meta charset="utf-8"><script type="module" src="/harness.js"></script>'],
    "/harness.js": ["text/javascript", harness],
    "/zip-worker.js": ["text/javascript", worker],
  };
}
