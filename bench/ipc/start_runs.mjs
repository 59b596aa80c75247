// What the start-up benchmarks share: the anchor window, and one start of a program read from its output.
import { execFileSync, spawn } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const shell = path.resolve(here, "../../src/shell");

/** Compiles the anchor, minimal_window.cpp, into `folder` (g++, pkg-config webkit2gtk-4.1); gives how to start it. */
export function buildAnchor(folder) {
  const output = path.join(folder, "minimal_window");
  const flags = execFileSync("pkg-config", ["--cflags", "--libs", "webkit2gtk-4.1"], { encoding: "utf8" }).trim().split(/\s+/);
  const sources = [path.join(here, "minimal_window.cpp"), path.join(shell, "process_start.cpp")];
  execFileSync("g++", ["-std=c++20", "-O2", `-I${path.join(shell, "include")}`, ...sources, "-o", output, ...flags], { stdio: "inherit" });
  return { program: output, args: [path.join(shell, "scripts", "first-paint.js")] };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** The processes of process group `group` that are still there (zombies hold no files and are left out). */
function membersOf(group) {
  const members = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      if (Number(fields[2]) === group && fields[0] !== "Z") members.push(Number(entry));
    } catch {
      // Ended while the folder was read.
    }
  }
  return members;
}

/**
 * Starts `program` in a process group of its own. The web view's processes outlive the program by a moment and
 * write into its folders until they end (the shader cache among them), so `end` asks the group to stop and
 * resolves only once every process of it has ended, killing the ones left after `graceMs`.
 */
export function spawnGroup(program, args, options) {
  const child = spawn(program, args, { ...options, detached: true });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  child.end = async (graceMs = 10000) => {
    try {
      process.kill(-child.pid, "SIGTERM");
    } catch {
      // The whole group has ended already.
    }
    await exited;
    const deadline = Date.now() + graceMs;
    while (membersOf(child.pid).length > 0) {
      if (Date.now() > deadline) {
        try {
          process.kill(-child.pid, "SIGKILL");
        } catch {
          // Ended meanwhile.
        }
      }
      await sleep(20);
    }
  };
  return child;
}

/**
 * Starts `program` with `dataHome` as its XDG_DATA_HOME and reads its output until `read(output)` gives a
 * result; then ends it and everything it started and resolves with that result (fails after 60 s without one).
 */
export function startUntil({ program, args = [] }, dataHome, read) {
  return new Promise((resolve, reject) => {
    const app = spawnGroup(program, args, { env: { ...process.env, XDG_DATA_HOME: dataHome }, stdio: ["ignore", "pipe", "pipe"] });
    const timer = setTimeout(() => {
      app.end(0).then(() => reject(new Error(`${program}: nothing awaited in its output within 60 s`)));
    }, 60000);
    let output = "";
    const take = (chunk) => {
      output += chunk;
      const result = read(output);
      if (result === null) return;
      clearTimeout(timer);
      app.stdout.off("data", take);
      app.stderr.off("data", take);
      app.end().then(() => resolve(result));
    };
    app.stdout.on("data", take);
    app.stderr.on("data", take);
    app.once("error", reject);
  });
}

/**
 * Starts ours and the anchor `runs` times each through `startOnce(started)`, taking turns and alternating which
 * goes first, after one uncounted start of each (the first start of a new user writes its folders).
 */
export async function startInTurns(ours, anchor, runs, startOnce) {
  await startOnce(ours);
  await startOnce(anchor);
  const results = { ours: [], anchor: [] };
  for (let run = 0; run < runs; run++) {
    const order = run % 2 === 0 ? [[ours, results.ours], [anchor, results.anchor]] : [[anchor, results.anchor], [ours, results.ours]];
    for (const [started, list] of order) list.push(await startOnce(started));
  }
  return results;
}
