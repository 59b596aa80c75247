// Debian's Chromium driven by playwright-core; never a downloaded browser.
import { chromium } from "playwright-core";
import { tempFolder } from "../support/temp-folder.mjs";

export async function launchChromium() {
  const userDataDir = tempFolder("chromium");
  return chromium.launchPersistentContext(userDataDir, {
    executablePath: process.env.CHROMIUM_PATH || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-background-networking", "--disable-component-update", "--disable-gpu", "--no-first-run"],
  });
}
