// The real window while a 1 GiB update downloads from a server on 127.0.0.1 as fast as the loopback goes:
// the longest gap between the page's animation frames from the press on Download until the updater has
// refused the package (signed by a key it does not trust, so nothing is installed), the time that took and
// the progress events the page received, beside the longest gap of the same window left idle for as long.
// Usage: scripts/with-display.sh node bench/update-download.mjs [runs]
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { appBinary, launchApp } from "../tests/e2e/driver.mjs";
import { startLargeUpdateServer } from "../tests/e2e/large-update.mjs";
import { APP_STORE } from "../ui/tests/support/test-hooks.mjs";

const RUNS = Number(process.argv[2] || 1);
const BYTES = 1024 * 1024 * 1024;
const loadAverage = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

async function downloadOnce() {
  const service = await startLargeUpdateServer({ bytes: BYTES });
  // The updater replaces the running file when it installs: a copy runs, whatever happens.
  const folder = mkdtempSync(path.join(tmpdir(), "kestovar-update-bench-"));
  const binary = path.join(folder, "kestovar");
  copyFileSync(appBinary, binary);
  const app = await launchApp({ binary, env: service.env, testHooks: true });
  try {
    await app.waitFor("return document.body.textContent.includes('A new version of the kestovar is available')", 30000);
    // Each gap over 50 ms, with the time its frame came (ms since the epoch).
    await app.execute(`window.__frameGap = 0; window.__gaps = []; let last = performance.now();
      const tick = (now) => {
        window.__frameGap = Math.max(window.__frameGap, now - last);
        if (now - last > 50) window.__gaps.push([performance.timeOrigin + now, now - last]);
        last = now;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);`);
    const start = Date.now();
    await app.execute("[...document.querySelectorAll('button')].find((button) => button.textContent === 'Download').click()");
    await app.waitFor("return document.body.textContent.includes('Error installing update')", 600000);
    const seconds = (Date.now() - start) / 1000;
    const frameGap = await app.execute("return window.__frameGap");
    const progress = await app.execute(`return ${APP_STORE}.getState().outputLogs.filter((log) => log.message.includes('Descargados')).map((log) => new Date(log.date).getTime())`);
    const events = progress.length;
    // Gaps whose frame came by the last progress event belong to the download, later ones to the check of the package.
    const lastProgress = Math.max(...progress);
    const gaps = await app.execute("return window.__gaps");
    const longest = (list) => Math.max(0, ...list.map(([, gap]) => gap));
    const downloadGap = longest(gaps.filter(([time]) => time <= lastProgress));
    const checkGap = longest(gaps.filter(([time]) => time > lastProgress));
    // The same window doing nothing for as long, beside it: what the machine's load alone costs.
    await app.execute("window.__frameGap = 0");
    await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    const idleGap = await app.execute("return window.__frameGap");
    return { seconds, frameGap, events, idleGap, downloadGap, checkGap };
  } finally {
    await app.close();
    await service.close();
    rmSync(folder, { recursive: true, force: true });
  }
}

console.log(execFileSync("uptime").toString().trim());
for (let run = 0; run < RUNS; run++) {
  const { seconds, frameGap, events, idleGap, downloadGap, checkGap } = await downloadOnce();
  console.log(
    `1 GiB update from 127.0.0.1: downloaded and refused in ${seconds.toFixed(2)} s; longest frame gap ${frameGap.toFixed(0)} ms ` +
      `(while downloading ${downloadGap.toFixed(0)} ms, while checking the package ${checkGap.toFixed(0)} ms; idle for as long: ${idleGap.toFixed(0)} ms); ` +
      `${events} progress events reached the page; load average ${loadAverage()}`,
  );
}
console.log(execFileSync("uptime").toString().trim());
