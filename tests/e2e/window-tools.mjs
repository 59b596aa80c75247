// Real input for the window under openbox (xdotool) and small WebDriver helpers the window tests share.
import { execFileSync } from "node:child_process";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export const xdotool = (...args) => execFileSync("xdotool", args).toString().trim();
export const windowId = () => xdotool("search", "--name", "^Kestovar By Veltrane$").split("\n").pop();

export async function elementId(app, selector) {
  const found = await app.request("POST", "/element", { using: "css selector", value: selector });
  return Object.values(found)[0];
}

export const click = async (app, selector) => app.request("POST", `/element/${await elementId(app, selector)}/click`, {});

export async function waitUntil(check, timeoutMs = 10000) {
  const end = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > end) throw new Error("timed out");
    await sleep(100);
  }
}
