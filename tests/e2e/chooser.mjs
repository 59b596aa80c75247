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

/** Whether a dialog window with this title is shown. */
export const dialogShown = (title) => {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]).toString().trim() !== "";
  } catch {
    return false;
  }
};

// Picks a file or a folder in the open GTK chooser and waits until the chooser has closed, typing again when
// keys were lost on a busy machine. The chooser starts in its recent files, where a typed folder cannot be
// chosen, so it goes to the home folder first; the completion it adds after the typed path (the sole entry of a
// folder) is taken away before the choice.
export async function pickSourceInChooser(title, pickedPath) {
  for (let attempt = 0; ; attempt++) {
    await focusDialog(title);
    execFileSync("xdotool", ["key", "--clearmodifiers", "alt+Home"]);
    await sleep(400);
    execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+l"]);
    await sleep(300);
    execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+a", "BackSpace"]);
    execFileSync("xdotool", ["type", "--delay", "5", pickedPath]);
    await sleep(500);
    execFileSync("xdotool", ["key", "--clearmodifiers", "Delete"]);
    await sleep(200);
    execFileSync("xdotool", ["key", "Return"]);
    for (let wait = 0; wait < 30 && dialogShown(title); wait++) await sleep(100);
    if (!dialogShown(title)) return;
    if (attempt === 2) throw new Error(`the chooser ${title} did not take ${pickedPath}`);
  }
}
