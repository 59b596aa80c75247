// Where the time between the page's navigation and its first frame goes, in the real window: the document
// fetched from the embedded files, the end of its parsing (DOMContentLoaded), the load event (every script
// fetched and run: WebKitGTK gives no resource timing for the application's own scheme) and the first
// contentful paint, all from the start of navigation. What follows the load event is the rest of hydration,
// the theme wrapper's mount and the first render. Driven through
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
      return {
        document: navigation.responseEnd,
        parsed: navigation.domContentLoadedEventStart,
        scriptsRun: navigation.loadEventStart,
        paint: paint ? paint.startTime : null,
        scripts: [...document.scripts].filter((script) => script.src).length,
        twice: document.scripts.length - new Set([...document.scripts].map((script) => script.src || script.textContent)).size,
      };
    `);
  } finally {
    await app.close();
  }
}

const results = [];
for (let run = 0; run < runs; run++) results.push(await phasesOnce());
const row = (label, key, unit = "ms") => {
  const values = results.map((result) => result[key]).filter((value) => value !== null).map(Math.round);
  console.log(`${label.padEnd(60)} median ${String(median(values)).padStart(5)} ${unit}   runs: ${values.join(" ")}`);
};
console.log(`start-up phases of the page, ${runs} runs with automation, times from the start of navigation`);
console.log(`load average ${loadavg().map((l) => l.toFixed(2)).join(" ")}`);
row("document fetched from the embedded files", "document");
row("document parsed (DOMContentLoaded)", "parsed");
row("every script fetched and run (load event)", "scriptsRun");
row("first contentful paint", "paint");
row("script elements with a source once the home page shows", "scripts", "");
row("script elements repeating another (count)", "twice", "");
