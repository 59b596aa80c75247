// The start-up benchmarks start programs that start others (the web view's processes): a start ends only once
// all of them have ended, so the benchmark can remove the folders they wrote into.
import assert from "node:assert/strict";
import { chmodSync, existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { test } from "node:test";
import { startUntil } from "../../bench/ipc/start_runs.mjs";

test("a start ends after every process the program started, so its folders can be removed", async () => {
  const work = mkdtempSync(path.join(tmpdir(), "kestovar-start-runs-"));
  try {
    // A program whose helper outlives it, ignores the request to stop and keeps writing into the data folder.
    const program = path.join(work, "program.sh");
    writeFileSync(
      program,
      `#!/bin/sh
(
  trap '' TERM
  mkdir -p "$XDG_DATA_HOME/cache"
  for i in 1 2 3 4 5 6 7 8 9 10; do echo "$i" > "$XDG_DATA_HOME/cache/$i"; sleep 0.1; done
  echo done > "$XDG_DATA_HOME/helper-ended"
) &
echo started
wait
`,
    );
    chmodSync(program, 0o755);
    const dataHome = path.join(work, "data");
    const result = await startUntil({ program }, dataHome, (output) => (output.includes("started") ? "seen" : null));
    assert.equal(result, "seen");
    assert.ok(existsSync(path.join(dataHome, "helper-ended")), "the helper was still running when the start ended");
    rmSync(dataHome, { recursive: true });
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});
