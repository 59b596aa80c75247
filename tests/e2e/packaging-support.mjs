// The packaging tests' tools in the real window: the harness bundle injected into the page, the save
// dialog answered through xdotool, and packaged archives read back with JSZip.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { launchApp, repoRoot } from "./driver.mjs";

const ui = path.join(repoRoot, "ui");
const JSZip = createRequire(path.join(ui, "package.json"))("jszip");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export const windowEntry = path.join(ui, "tests", "pages", "harness", "window-entry.ts");

/** Puts the harness bundle into the window's page, beside the application's own code. */
export async function injectHarness(app) {
  const { bundleHarness } = await import(path.join(ui, "tests", "pages", "harness", "harness.mjs"));
  // The bundle has no worker script of its own: its import reads archives on the page's thread.
  await app.execute(await bundleHarness(windowEntry, { Worker: "undefined" }));
  await app.waitFor("return Boolean(window.kv && window.kv.openWindowRun)");
}

/**
 * Starts the application on `dataHome` and waits until its home page is up and the session loaded; the page's
 * store is then `window.__pageStore`, as the harness finds it.
 */
export async function launchWithPageStore(dataHome) {
  const app = await launchApp({ dataHome });
  await app.waitFor("return document.querySelectorAll('[data-tile]').length === 6 && document.fonts.status === 'loaded'", 30000);
  await injectHarness(app);
  await app.evaluate("window.__pageStore = await kv.applicationStore(); return true;");
  await app.waitFor("return window.__pageStore.getState().loadedSession", 30000);
  return app;
}

/** Waits for the dialog window with this title and gives it the keyboard. */
export async function focusDialog(title) {
  for (let attempt = 0; ; attempt++) {
    try {
      const window = execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]).toString().trim().split("\n")[0];
      execFileSync("xdotool", ["windowactivate", "--sync", window]);
      return;
    } catch {
      if (attempt > 200) throw new Error(`no dialog named ${title}`);
      await sleep(100);
    }
  }
}

/** Types the archive's path into the GTK save dialog and saves. */
export async function answerSaveDialog(target) {
  await focusDialog("Save File");
  await sleep(300);
  execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+a"]);
  execFileSync("xdotool", ["type", "--delay", "5", target]);
  await sleep(300);
  execFileSync("xdotool", ["key", "Return"]);
}

/** Closes the GTK save dialog without a choice. */
export async function cancelSaveDialog() {
  await focusDialog("Save File");
  await sleep(200);
  execFileSync("xdotool", ["key", "Escape"]);
}

/** The entries of a ZIP archive in their order: name, whether a folder, and the bytes of files. */
export async function readArchive(file) {
  const archive = await JSZip.loadAsync(readFileSync(file));
  const entries = [];
  for (const entry of Object.values(archive.files)) {
    entries.push({ name: entry.name, folder: entry.dir, bytes: entry.dir ? null : Buffer.from(await entry.async("uint8array")) });
  }
  return entries;
}

const JPEG = [0xff, 0xd8, 0xff];
const PNG = [0x89, 0x50, 0x4e, 0x47];
const startsWith = (bytes, magic) => magic.every((byte, index) => bytes[index] === byte);

/** What every submission archive holds to, whatever its pack type; answers the problems found. */
export function archiveProblems(entries, { dynamic = false } = {}) {
  const problems = [];
  const folders = new Set(entries.filter((e) => e.folder).map((e) => e.name));
  const seen = new Set();
  for (const entry of entries) {
    const segments = entry.name.replace(/\/$/, "").split("/");
    if (entry.name.includes("\\") || segments.some((s) => s === "" || s === "." || s === "..")) problems.push(`bad name ${entry.name}`);
    if (!["Content", "Marketing Art", "Store Art"].includes(segments[0])) problems.push(`outside the submission: ${entry.name}`);
    for (let depth = 1; depth < segments.length; depth++) {
      const parent = `${segments.slice(0, depth).join("/")}/`;
      if (!folders.has(parent) || !seen.has(parent)) problems.push(`${entry.name} comes before its folder ${parent}`);
    }
    if (dynamic && segments.includes("db")) problems.push(`a dynamic world's archive holds ${entry.name}`);
    const written = /^(Marketing Art|Store Art|Content\/skin_pack)\/[^/]+$|\/(pack_icon\.png|world_icon\.jpeg)$/.test(entry.name);
    if (written && /\.(jpe?g)$/i.test(entry.name) && !startsWith(entry.bytes, JPEG)) problems.push(`${entry.name} is not JPEG`);
    if (written && /\.png$/i.test(entry.name) && !startsWith(entry.bytes, PNG)) problems.push(`${entry.name} is not PNG`);
    if (!entry.folder && /(^|\/)(manifest|skins|languages|world_behavior_packs|world_resource_packs)\.json$/.test(entry.name)) {
      const text = entry.bytes.toString("utf8");
      try {
        if (text !== JSON.stringify(JSON.parse(text), null, 4)) problems.push(`${entry.name} is not four-space JSON without a final line break`);
      } catch {
        problems.push(`${entry.name} is not JSON`);
      }
    }
    seen.add(entry.name);
  }
  return problems;
}
