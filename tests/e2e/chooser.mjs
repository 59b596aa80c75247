// Drives the GTK dialogs that the application opens, through xdotool on the test's display; the file chooser
// of a run launched with `accessibility` is read on its accessibility bus.
import { execFileSync } from "node:child_process";
import { readdirSync, statSync } from "node:fs";
import { homedir } from "node:os";
import path from "node:path";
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

// The text GTK's inline completion adds after a typed path: the common start of the names in its folder that
// begin with what was typed, folders ending in "/", and files only when a file is picked (a folder chooser
// lists folders alone). Hidden names and names the chooser's filter hides count as well, so the text found
// here is never longer than the one GTK adds.
export function expectedCompletion(typedPath, pickingFile) {
  const folder = typedPath.slice(0, typedPath.lastIndexOf("/") + 1);
  const typedName = typedPath.slice(folder.length);
  let entries;
  try {
    entries = readdirSync(folder, { withFileTypes: true });
  } catch {
    return "";
  }
  const names = entries
    .filter((entry) => pickingFile || entry.isDirectory())
    .map((entry) => (entry.isDirectory() ? `${entry.name}/` : entry.name))
    .filter((name) => name.startsWith(typedName));
  if (names.length === 0) return "";
  let common = names[0];
  for (const name of names) while (!name.startsWith(common)) common = common.slice(0, -1);
  return common.slice(typedName.length);
}

const characters = (text) => [...text].length;

// Whether the location entry holds the typed path, followed by no more than a selected completion that starts
// with `completion`.
function holdsTypedPath(entry, typedPath, completion) {
  if (!entry?.focused || !entry.text.startsWith(typedPath + completion)) return false;
  const extra = characters(entry.text) - characters(typedPath);
  if (extra === 0) return entry.selection === null;
  return entry.selection?.[0] === characters(typedPath) && entry.selection[1] === characters(entry.text);
}

// Picks a file or a folder in the open GTK chooser of this run (launched with `accessibility`) and waits until
// the chooser has closed. The chooser starts in its recent files, where a typed folder cannot be chosen, so it
// goes to the home folder first; the completion it adds after the typed path (the sole entry of a folder) is
// taken away before the choice. Each step waits for the chooser to show the step done; keys lost on a busy
// machine make a step time out, and the pick starts again.
export async function pickSourceInChooser(app, title, pickedPath) {
  if (!app.accessibility) throw new Error("the chooser is read through the accessibility bus: launch the application with { accessibility: true }");
  let seen = null; // the last state read, named when a step times out
  const state = async () => (seen = await app.accessibility.chooserState(title));
  const entry = async () => (await state()).entry;
  const home = path.basename(homedir());
  const completion = expectedCompletion(pickedPath, !statSync(pickedPath).isDirectory());
  for (let attempt = 1; ; attempt++) {
    let failure;
    try {
      await focusDialog(title);
      execFileSync("xdotool", ["key", "--clearmodifiers", "alt+Home"]);
      // Once an attempt has opened the location entry, the chooser shows it in place of its folder.
      const atHome = (shown) => shown.folder === home || (attempt > 1 && shown.entry !== null);
      await waitFor(async () => atHome(await state()), { timeout: 5000, what: `the chooser ${title} to show the home folder` });
      execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+l"]);
      await waitFor(async () => (await entry())?.focused, { timeout: 5000, what: `the location entry of ${title}` });
      execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+a", "BackSpace"]);
      await waitFor(async () => (await entry())?.text === "", { timeout: 5000, what: `the location entry of ${title} to be empty` });
      execFileSync("xdotool", ["type", "--delay", "5", pickedPath]);
      const typed = await waitFor(async () => {
        const shown = await entry();
        return holdsTypedPath(shown, pickedPath, completion) && shown;
      }, { timeout: 5000, what: `the location entry of ${title} to hold ${pickedPath}${completion ? ` and its completion ${completion}` : ""}` });
      if (typed.selection) {
        execFileSync("xdotool", ["key", "--clearmodifiers", "Delete"]);
        await waitFor(async () => holdsTypedPath(await entry(), pickedPath, ""), { timeout: 5000, what: `the completion in ${title} to be gone` });
      }
      // The chooser takes the typed path a moment after the last key; Return before that presses a button that
      // is still insensitive.
      await waitFor(async () => (await state()).accepts, { timeout: 5000, what: `the chooser ${title} to accept ${pickedPath}` });
      execFileSync("xdotool", ["key", "Return"]);
      const closed = await waitFor(() => !dialogShown(title), { timeout: 3000, what: `the chooser ${title} to close` }).catch(() => false);
      if (closed) return;
      await state();
      failure = `the chooser ${title} did not take ${pickedPath}`;
    } catch (error) {
      failure = error.message;
    }
    const reason = `${failure} (the chooser showed ${JSON.stringify(seen)})`;
    if (attempt === 3) throw new Error(reason);
    console.error(`the pick in ${title} starts again: ${reason}`);
  }
}
