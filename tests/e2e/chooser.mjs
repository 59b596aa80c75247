// Drives the GTK dialogs that the application opens, through xdotool on the test's display.
import { execFileSync } from "node:child_process";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits for the dialog window with this title and gives it the keyboard.
export async function focusDialog(title) {
  let window = "";
  for (let attempt = 0; !window; attempt++) {
    try {
      window = execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]).toString().trim().split("\n")[0];
    } catch {
      if (attempt > 100) throw new Error(`no dialog named ${title}`);
      await sleep(100);
    }
  }
  execFileSync("xdotool", ["windowactivate", "--sync", window]);
}

// Types into the open GTK file chooser: Ctrl+L opens its location entry.
export async function pickInChooser(title, pickedPath) {
  await focusDialog(title);
  execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+l"]);
  await sleep(300);
  execFileSync("xdotool", ["type", "--delay", "5", pickedPath]);
  await sleep(300);
  execFileSync("xdotool", ["key", "Return"]);
}
