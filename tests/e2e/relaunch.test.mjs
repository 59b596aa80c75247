// An installed update replaces the program file; the relaunch then starts the installed program.
import assert from "node:assert/strict";
import { copyFileSync, existsSync, readFileSync, renameSync, writeFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { appBinary, launchApp } from "./driver.mjs";
import { tempFolder } from "../../ui/tests/support/temp-folder.mjs";

import { waitFor } from "../../ui/tests/support/wait-for.mjs";

test("after an update is installed, the relaunch runs the installed file with the same arguments", async () => {
  const folder = tempFolder("relaunch");
  const program = path.join(folder, "kestovar");
  copyFileSync(appBinary, program);
  const app = await launchApp({ binary: program, args: ["--marker-argument"] });
  try {
    await app.waitFor("return Boolean(window.__KESTOVAR_INTERNALS__)");
    // As the updater installs: the new file is written beside the running one and renamed over it.
    const ran = path.join(folder, "installed-ran.txt");
    const update = path.join(folder, ".kestovar.update");
    writeFileSync(update, `#!/bin/sh\necho "$@" > '${ran}'\n`, { mode: 0o755 });
    renameSync(update, program);
    // The application ends when it relaunches, maybe before the driver has its answer.
    await app.execute("window.__KESTOVAR_INTERNALS__.invoke('plugin:process|restart', {}); return null;").catch(() => undefined);
    await waitFor(() => existsSync(ran), { timeout: 10000, what: "the installed file to run" }).catch(() => undefined);
    assert.ok(existsSync(ran), "the installed file did not run");
    assert.equal(readFileSync(ran, "utf8").trim(), "--automation --marker-argument");
  } finally {
    await app.close();
  }
});
