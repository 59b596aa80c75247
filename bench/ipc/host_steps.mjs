// The host's own share of start-up: where the time goes between the process start and the page's navigation.
// Starts the real application several times without automation and reads the host log's line that names each
// start-up step with its time since the process started; in turns with it, the start-up benchmark's anchor
// (minimal_window.cpp), whose navigation is the least any window of this kind takes on the machine.
// Usage: node bench/ipc/host_steps.mjs [runs, default 9]   (needs a display: run it under scripts/with-display.sh)
import { mkdtempSync, rmSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { buildAnchor, startInTurns, startUntil } from "./start_runs.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const repoRoot = path.resolve(here, "../..");
const binary = process.env.KESTOVAR_BINARY || path.join(repoRoot, "build", "kestovar");
const runs = Number(process.argv[2] || 9);

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const navigationLine = /navigation began at (\d+) ms\)/;
const stepsLine = /the page's load began (\d+) ms after the process started \(([^)]*)\)/;
// The main thread's processor time at each step's end; builds before it was logged leave it out.
const cpuLine = /the main thread's processor time at the end of each step \(([^)]*)\)/;

// What one start reports: the page's navigation and, for ours, the host's steps; null until all of it is there.
function report(output, steps) {
  const navigation = navigationLine.exec(output);
  const listed = stepsLine.exec(output);
  if (!navigation || (steps && !listed)) return null;
  const processor = cpuLine.exec(output);
  const cpu = processor ? processor[1].split(", ").map((mark) => Number(/ (\d+) ms$/.exec(mark)[1])) : [];
  const marks = listed
    ? listed[2].split(", ").map((mark, index) => {
        const [, name, at] = /^(.*) (\d+) ms$/.exec(mark);
        return { name, at: Number(at), cpu: cpu[index] ?? NaN };
      })
    : [];
  if (listed) marks.push({ name: "load begun", at: Number(listed[1]), cpu: NaN });
  return { navigation: Number(navigation[1]), marks };
}
const startOnce = (started, dataHome) => startUntil(started, dataHome, (output) => report(output, started.steps));

const work = mkdtempSync(path.join(tmpdir(), "kestovar-host-steps-"));
try {
  const anchor = { ...buildAnchor(work), steps: false };
  const dataHome = path.join(work, "data");
  const application = { program: binary, steps: true };
  const { ours, anchor: floor } = await startInTurns(application, anchor, runs, (started) => startOnce(started, dataHome));
  console.log(`host start-up steps of ${binary}, ${runs} runs without automation, in turns with a minimal web view window`);
  console.log(`load average ${loadavg().map((l) => l.toFixed(2)).join(" ")}; times since the process started, medians`);
  // The main thread's processor time: what the load on the machine moves least (the first step's holds the
  // loading of the libraries before main).
  console.log(`${"step".padEnd(24)} ${"ends at".padStart(8)} ${"takes".padStart(8)}   ${"main thread's CPU: by then".padStart(26)} ${"in the step".padStart(11)}`);
  let before = 0;
  let cpuBefore = 0;
  for (const [index, { name }] of ours[0].marks.entries()) {
    const at = median(ours.map((result) => result.marks[index].at));
    const cpu = median(ours.map((result) => result.marks[index].cpu));
    const cpuCell = Number.isNaN(cpu) ? "" : `${String(cpu).padStart(23)} ms ${String(cpu - cpuBefore).padStart(8)} ms`;
    console.log(`${name.padEnd(24)} ${String(at).padStart(5)} ms ${String(at - before).padStart(5)} ms   ${cpuCell}`);
    before = at;
    if (!Number.isNaN(cpu)) cpuBefore = cpu;
  }
  const navigation = median(ours.map((result) => result.navigation));
  const anchorNavigation = median(floor.map((result) => result.navigation));
  console.log(`page navigation begins   ${String(navigation).padStart(5)} ms   runs: ${ours.map((r) => r.navigation).join(" ")}`);
  console.log(`  minimal web view window ${String(anchorNavigation).padStart(4)} ms   runs: ${floor.map((r) => r.navigation).join(" ")}`);
  console.log(`the host adds ${navigation - anchorNavigation} ms before navigation`);
} finally {
  rmSync(work, { recursive: true, force: true });
}
