// Runs the injected page reporter in a simulated page and records what it hands to the host.
//   node page_reporter_check.mjs <reporter script> <web UI folder> <output json>
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";

const [scriptFile, uiDir, outputFile] = process.argv.slice(2);
const { JSDOM } = createRequire(path.join(uiDir, "package.json"))("jsdom");

const dom = new JSDOM("<!doctype html><html><body><button id='b'>b</button></body></html>", {
  runScripts: "outside-only",
  url: "http://localhost/",
});
const { window } = dom;
const calls = [];
window.__KESTOVAR_INTERNALS__ = {
  invoke: (command, args) => {
    calls.push({ command, args: typeof args === "object" && !(args instanceof window.Uint8Array) ? args : String(args) });
    return Promise.resolve(null);
  },
};
window.eval(fs.readFileSync(scriptFile, "utf8"));
window.eval("console.log('before the error'); setTimeout(() => { throw new Error('page boom'); }, 0);");

const deadline = Date.now() + 5000;
while (Date.now() < deadline && !calls.some((call) => call.command === "plugin:sentry|envelope")) {
  await new Promise((resolve) => setTimeout(resolve, 50));
}
const client = window.Sentry?.getClient?.();
fs.writeFileSync(
  outputFile,
  JSON.stringify({
    calls,
    sentryPublished: typeof window.Sentry?.captureException === "function",
    integrations: client ? ["BrowserSession", "BrowserApiErrors", "GlobalHandlers", "Breadcrumbs"].filter((name) => client.getIntegrationByName(name)) : [],
  }),
);
window.close();
process.exit(0);
