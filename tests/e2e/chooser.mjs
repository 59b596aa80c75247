// Drives the GTK dialogs that the application opens, through xdotool on the test's display.
import { execFileSync } from "node:child_process";
import { waitFor } from "../../ui/tests/support/wait-for.mjs";

const visibleWindow = (title) => {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]).toString().trim().split("\n")[0];
  } catch {
    return ""; // not shown yet
  }
};

// Waits for the dialog window with this title and gives it the keyboard: it is the active window, so the
// keys sent next reach it in their order.
export async function focusDialog(title, timeout = 20000) {
  const window = await waitFor(() => visibleWindow(title), { timeout, what: `a dialog named ${title}` });
  execFileSync("xdotool", ["windowactivate", "--sync", window]);
  await waitFor(() => execFileSync("xdotool", ["getactivewindow"]).toString().trim() === window, { what: `the dialog ${title} to be active` });
}

// Types into the open GTK file chooser: Ctrl+L opens its location entry. The keys go one after another to the
// active dialog, which takes them in their order.
export async function pickInChooser(title, pickedPath) {
  await focusDialog(title);
  execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+l"]);
  execFileSync("xdotool", ["type", "--delay", "5", pickedPath]);
  execFileSync("xdotool", ["key", "Return"]);
}

/** Whether a dialog window with this title is shown. */
export const dialogShown = (title) => visibleWindow(title) !== "";

// Picks a file or a folder in the open GTK chooser and waits until the chooser has closed, typing again when
// keys were lost on a busy machine. The chooser starts in its recent files, where a typed folder cannot be
// chosen, so it goes to the home folder first; the completion it adds after the typed path (the sole entry of a
// folder) is taken away before the choice. GTK shows neither its folder change nor its completion outside the
// process, so the keys here are paced rather than waited on.
export async function pickSourceInChooser(title, pickedPath) {
  const pace = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  for (let attempt = 0; ; attempt++) {
    await focusDialog(title);
    execFileSync("xdotool", ["key", "--clearmodifiers", "alt+Home"]);
    await pace(400);
    execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+l"]);
    await pace(300);
    execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+a", "BackSpace"]);
    execFileSync("xdotool", ["type", "--delay", "5", pickedPath]);
    await pace(500);
    execFileSync("xdotool", ["key", "--clearmodifiers", "Delete"]);
    await pace(200);
    execFileSync("xdotool", ["key", "Return"]);
    const closed = await waitFor(() => !dialogShown(title), { timeout: 3000, what: `the chooser ${title} to close` }).catch(() => false);
    if (closed) return;
    if (attempt === 2) throw new Error(`the chooser ${title} did not take ${pickedPath}`);
  }
}
