// Starts the real application under WebKitWebDriver and drives it over the WebDriver protocol.
import { execFileSync, spawn } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startAccessibilityBus } from "./accessibility.mjs";
import { freeLoopbackPort } from "../../ui/tests/support/loopback-server.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";
import { TEST_HOOKS_ENV } from "../../ui/tests/support/test-hooks.mjs";
import { waitFor } from "../../ui/tests/support/wait-for.mjs";

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
export const appBinary = process.env.KESTOVAR_BINARY || path.join(repoRoot, "build", "kestovar");

// Processes of the group that WebKitWebDriver leads: the driver and the application it started.
function processGroupSize(pgid) {
  try {
    return execFileSync("pgrep", ["-g", String(pgid)]).toString().trim().split("\n").length;
  } catch {
    return 0;
  }
}

export function freshDataHome() {
  return tempFolder("e2e");
}

// One run of the application. `dataHome` becomes XDG_DATA_HOME, so runs can share or not share data;
// `binary` is the program to start (a copy, for tests that replace it as an update does); with `testHooks` the
// page hands its store to the test (see ui/tests/support/test-hooks.mjs); with `accessibility` the run gets its
// own session bus, on which the tests read the file chooser (see accessibility.mjs).
export async function launchApp({ dataHome = freshDataHome(), env = {}, args = [], binary = appBinary, testHooks = false, accessibility = false } = {}) {
  const bus = accessibility ? await startAccessibilityBus() : null;
  try {
    return await startDriver({ dataHome, env: { ...bus?.env, ...env }, args, binary, testHooks, bus });
  } catch (error) {
    await bus?.stop(); // a run that did not start has no close that would end its bus
    throw error;
  }
}

async function startDriver({ dataHome, env, args, binary, testHooks, bus }) {
  const port = await freeLoopbackPort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: { ...process.env, XDG_DATA_HOME: dataHome, ...(testHooks ? TEST_HOOKS_ENV : {}), ...env },
    detached: true, // its own process group, which also holds the application it starts
    stdio: ["ignore", "ignore", "inherit"],
  });
  const base = `http://127.0.0.1:${port}`;
  const request = async (method, route, body) => {
    const response = await fetch(base + route, {
      method,
      headers: { "Content-Type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) throw new Error(`${method} ${route}: ${JSON.stringify(answer.value)}`);
    return answer.value;
  };
  await waitFor(() => request("GET", "/status").then(() => true, () => false), { timeout: 5000, every: 50, what: `WebKitWebDriver on port ${port}` });
  const session = await request("POST", "/session", {
    capabilities: {
      alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] } },
    },
  });
  const sid = session.sessionId;
  const app = {
    dataHome,
    processGroup: driver.pid,
    accessibility: bus,
    request: (method, route, body) => request(method, `/session/${sid}${route}`, body),
    execute: (script, ...scriptArgs) => app.request("POST", "/execute/sync", { script, args: scriptArgs }),
    // Runs an async function body; its value (or thrown text) comes back.
    evaluate: (body, ...scriptArgs) =>
      app.request("POST", "/execute/async", {
        script: `const done = arguments[arguments.length - 1];
          (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
            .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
        args: scriptArgs,
      }),
    // A command through the host bridge: { ok, value } or { ok: false, error }.
    invoke: (command, commandArgs = {}) =>
      app.evaluate("return await window.__KESTOVAR_INTERNALS__.invoke(args[0], args[1]);", command, commandArgs),
    async waitFor(script, timeoutMs = 10000) {
      let missedAnswer = "";
      const look = async () => {
        try {
          return await app.execute(script);
        } catch (error) {
          // Under heavy load the driver now and then loses one script's answer; the next look asks again.
          if (!String(error.message).includes("Could not parse script result")) throw error;
          missedAnswer = ` (last look: ${error.message})`;
          return false;
        }
      };
      try {
        return await waitFor(look, { timeout: timeoutMs, what: script });
      } catch (error) {
        throw new Error(`${error.message}${missedAnswer}`);
      }
    },
    async close() {
      try {
        // Closing the session closes window "main", which ends the application normally.
        await request("DELETE", `/session/${sid}`);
      } catch {
        // the application may already be gone
      }
      // The application ends by itself; after five seconds it is ended.
      await waitFor(() => processGroupSize(driver.pid) <= 1, { timeout: 5000 }).catch(() => undefined);
      try {
        process.kill(-driver.pid, "SIGTERM");
      } catch {
        // already ended
      }
      await new Promise((resolve) => (driver.exitCode !== null ? resolve() : driver.once("exit", resolve)));
      await bus?.stop();
    },
  };
  await app.request("POST", "/timeouts", { script: 60000 });
  return app;
}
