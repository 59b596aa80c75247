// Real input for the window under openbox (xdotool) and small WebDriver helpers the window tests share.
import { execFileSync } from "node:child_process";
import { waitFor } from "../../ui/tests/support/wait-for.mjs";

export const xdotool = (...args) => execFileSync("xdotool", args).toString().trim();
export const windowId = () => xdotool("search", "--name", "^Kestovar By Veltrane$").split("\n").pop();

export async function elementId(app, selector) {
  const found = await app.request("POST", "/element", { using: "css selector", value: selector });
  return Object.values(found)[0];
}

export const click = async (app, selector) => app.request("POST", `/element/${await elementId(app, selector)}/click`, {});

/**
 * Returns once openbox has handled every request the window sent before the call: it changes the number of
 * desktops only in its turn, so a change there and back comes after them.
 */
export async function windowManagerCaughtUp() {
  const count = Number(xdotool("get_num_desktops"));
  for (const next of [count + 1, count]) {
    xdotool("set_num_desktops", String(next));
    await waitFor(() => Number(xdotool("get_num_desktops")) === next, { what: `openbox to show ${next} desktops` });
  }
}

/** The window's size as the X server holds it. */
export function windowGeometry() {
  const shell = Object.fromEntries(xdotool("getwindowgeometry", "--shell", windowId()).split("\n").map((line) => line.split("=")));
  return { width: Number(shell.WIDTH), height: Number(shell.HEIGHT) };
}

/** The window manager's state of the window (its _NET_WM_STATE atoms). */
export const windowManagerState = () => execFileSync("xprop", ["-id", windowId(), "_NET_WM_STATE"]).toString();
