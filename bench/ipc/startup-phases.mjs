// Where the time between the page's navigation and its first frame goes, in the real window: the document
// and the scripts fetched from the embedded files (resource timing), the end of parsing (DOMContentLoaded),
// and the first contentful paint, all from the start of navigation. The rest after the last script is the
// scripts' run: parsing, hydration, the theme wrapper's mount and the first render. Driven through
// WebKitWebDriver, so the times carry the automation's own small cost; the start-up benchmark has none.
// Usage: node bench/ipc/startup-phases.mjs [runs, default 5]   (under scripts/with-display.sh)
import { loadavg } from "node:os";
import { launchApp } from "../../tests/e2e/driver.mjs";

const runs = Number(process.argv[2] || 5);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function phasesOnce() {
  const app = await launchApp();
  try {
    await app.waitFor("return Boolean(document.querySelector('[data-tile]'))", 30000);
    return await app.execute(`
      const navigation = performance.getEntriesByType("navigation")[0];
      const paint = performance.getEntriesByName("first-contentful-paint")[0];
      const painted = paint ? paint.startTime : NaN;
      const scripts = performance.getEntriesByType("resource").filter((entry) => new URL(entry.name).pathname.endsWith(".js"));
      const early = scripts.filter((entry) => entry.startTime < painted);
      return {
        document: navigation.responseEnd,
        firstScript: Math.min(...early.map((entry) => entry.startTime)),
        lastScript: Math.max(...early.map((entry) => entry.responseEnd)),
        scriptFetch: early.reduce((total, entry) => total + entry.duration, 0),
        scripts: early.length,
        parsed: navigation.domContentLoadedEventStart,
        paint: painted,
        later: scripts.length - early.length,
      };
    `);
  } finally {
    await app.close();
  }
}

const results = [];
for (let run = 0; run < runs; run++) results.push(await phasesOnce());
const row = (label, key, unit = "ms") => {
  const values = results.map((result) => Math.round(result[key]));
  console.log(`${label.padEnd(60)} median ${String(median(values)).padStart(5)} ${unit}   runs: ${values.join(" ")}`);
};
console.log(`start-up phases of the page, ${runs} runs with automation, times from the start of navigation`);
console.log(`load average ${loadavg().map((l) => l.toFixed(2)).join(" ")}`);
row("document fetched", "document");
row("first script requested", "firstScript");
row("last script before the first paint fetched", "lastScript");
row("scripts before the first paint (count)", "scripts", "");
row("their fetch times, added up (they overlap)", "scriptFetch");
row("document parsed (DOMContentLoaded)", "parsed");
row("first contentful paint", "paint");
row("scripts fetched after the first paint (count)", "later", "");
