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

// Picks a folder in the open GTK folder chooser. The chooser starts in its recent files, where a typed folder
// cannot be chosen, so it goes to the home folder first; the completion it adds after the typed path (the sole
// folder inside) is taken away before the choice.
export async function pickFolderInChooser(title, folderPath) {
  await focusDialog(title);
  execFileSync("xdotool", ["key", "--clearmodifiers", "alt+Home"]);
  await sleep(400);
  execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+l"]);
  await sleep(300);
  execFileSync("xdotool", ["type", "--delay", "5", folderPath]);
  await sleep(500);
  execFileSync("xdotool", ["key", "--clearmodifiers", "Delete"]);
  await sleep(200);
  execFileSync("xdotool", ["key", "Return"]);
}
