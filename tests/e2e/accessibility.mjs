// A private session bus for one run of the application, so that GTK's accessibility bridge registers its
// windows, and a reader that reports the open file chooser's state from that bus (see chooser_state.py).
import { spawn } from "node:child_process";
import path from "node:path";
import { createInterface } from "node:readline";
import { fileURLToPath } from "node:url";

const READER = path.join(path.dirname(fileURLToPath(import.meta.url)), "chooser_state.py");

// The first line dbus-daemon prints is the address it listens on.
function firstLine(stream) {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: stream });
    lines.once("line", (line) => {
      resolve(line.trim());
      lines.close();
    });
    lines.once("close", () => reject(new Error("the session bus ended before giving its address")));
  });
}

/** Starts the bus and the reader; `env` goes to the application, `chooserState(title)` asks the reader. */
export async function startAccessibilityBus() {
  const bus = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], { stdio: ["ignore", "pipe", "ignore"] });
  const address = await firstLine(bus.stdout);
  const env = { DBUS_SESSION_BUS_ADDRESS: address };
  // Debian's python, which holds the GObject bindings.
  const reader = spawn("/usr/bin/python3", [READER], { env: { ...process.env, ...env }, stdio: ["pipe", "pipe", "inherit"] });
  const answers = createInterface({ input: reader.stdout });
  const waiting = [];
  answers.on("line", (line) => waiting.shift()?.resolve(JSON.parse(line)));
  answers.on("close", () => waiting.splice(0).forEach(({ reject }) => reject(new Error("the chooser reader ended"))));
  const ended = (child) => new Promise((resolve) => (child.exitCode !== null || child.signalCode !== null ? resolve() : child.once("exit", resolve)));
  return {
    env,
    /** `{ shown: false }`, or `{ shown: true, accepts, folder, entry: { text, focused, selection } | null }`. */
    chooserState(title) {
      return new Promise((resolve, reject) => {
        waiting.push({ resolve, reject });
        reader.stdin.write(`${title}\n`);
      });
    },
    async stop() {
      reader.stdin.end();
      await ended(reader);
      bus.kill("SIGTERM");
      await ended(bus);
    },
  };
}
