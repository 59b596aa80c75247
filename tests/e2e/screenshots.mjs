// Screenshots of the window's page, kept for a person to look at after the run.
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { repoRoot } from "./driver.mjs";

export const screenshotFolder = process.env.KESTOVAR_SCREENSHOT_DIR || path.join(repoRoot, "build", "e2e-screenshots");

// True once no transition or finite animation runs: a dialog sliding in or a toast fading in is shown at rest.
const AT_REST = `return document.getAnimations().every((animation) =>
  animation.playState !== "running" || animation.effect?.getComputedTiming().iterations === Infinity)`;

/** Returns once the page has painted a frame after the call (a scroll or newly decoded images shown). */
export const framePainted = (app) => app.evaluate("await new Promise((painted) => requestAnimationFrame(() => requestAnimationFrame(painted)));");

/** Saves what the window shows as <name>.png, once it is at rest (or after 5 s); answers the file's path. */
export async function saveScreenshot(app, name) {
  await app.waitFor(AT_REST, 5000).catch(() => undefined);
  const base64 = await app.request("GET", "/screenshot");
  mkdirSync(screenshotFolder, { recursive: true });
  const file = path.join(screenshotFolder, `${name}.png`);
  writeFileSync(file, Buffer.from(base64, "base64"));
  return file;
}
