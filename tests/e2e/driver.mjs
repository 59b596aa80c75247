// Starts the real application under WebKitWebDriver and drives it over the WebDriver protocol.
import { execFileSync, spawn } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { freeLoopbackPort } from "../../ui/tests/support/loopback-server.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";
import { TEST_HOOKS_ENV } from "../../ui/tests/support/test-hooks.mjs";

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

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function freshDataHome() {
  return tempFolder("e2e");
}

// One run of the application. `dataHome` becomes XDG_DATA_HOME, so runs can share or not share data;
// `binary` is the program to start (a copy, for tests that replace it as an update does); with `testHooks` the
// page hands its store to the test (see ui/tests/support/test-hooks.mjs).
export async function launchApp({ dataHome = freshDataHome(), env = {}, args = [], binary = appBinary, testHooks = false } = {}) {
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
  for (let attempt = 0; ; attempt++) {
    try {
      await request("GET", "/status");
      break;
    } catch (error) {
      if (attempt > 100) throw error;
      await sleep(50);
    }
  }
  const session = await request("POST", "/session", {
    capabilities: {
      alwaysMatch: { "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] } },
    },
  });
  const sid = session.sessionId;
  const app = {
    dataHome,
    processGroup: driver.pid,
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
      const end = Date.now() + timeoutMs;
      let missedAnswer = "";
      for (;;) {
        try {
          const value = await app.execute(script);
          if (value) return value;
        } catch (error) {
          // Under heavy load the driver now and then loses one script's answer; the next look asks again.
          if (!String(error.message).includes("Could not parse script result")) throw error;
          missedAnswer = ` (last look: ${error.message})`;
        }
        if (Date.now() > end) throw new Error(`timed out waiting for: ${script}${missedAnswer}`);
        await sleep(100);
      }
    },
    async close() {
      try {
        // Closing the session closes window "main", which ends the application normally.
        await request("DELETE", `/session/${sid}`);
      } catch {
        // the application may already be gone
      }
      for (let i = 0; i < 50 && processGroupSize(driver.pid) > 1; i++) await sleep(100);
      try {
        process.kill(-driver.pid, "SIGTERM");
      } catch {
        // already ended
      }
      await new Promise((resolve) => (driver.exitCode !== null ? resolve() : driver.once("exit", resolve)));
    },
  };
  await app.request("POST", "/timeouts", { script: 60000 });
  return app;
}
