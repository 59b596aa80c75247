// Screenshots of the window's page, kept for a person to look at after the run.
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { repoRoot } from "./driver.mjs";

export const screenshotFolder = process.env.KESTOVAR_SCREENSHOT_DIR || path.join(repoRoot, "build", "e2e-screenshots");

/** Saves what the window shows as <name>.png; answers the file's path. */
export async function saveScreenshot(app, name) {
  const base64 = await app.request("GET", "/screenshot");
  mkdirSync(screenshotFolder, { recursive: true });
  const file = path.join(screenshotFolder, `${name}.png`);
  writeFileSync(file, Buffer.from(base64, "base64"));
  return file;
}
