// @vitest-environment jsdom
// The fake host runs the scripts the host injects, and their page behaviour: window drag regions and
// links to the outside world.
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeBridge, installFakeBridge } from "./fake-bridge";
import { INJECTED_SCRIPTS } from "./injected-scripts";
import coreScript from "../../src/shell/scripts/core.js?raw";

const root = path.resolve(__dirname, "../..");
const scriptsDir = path.join(root, "src/shell/scripts");

/** "file:member" entries of a list in a CMake file, as the host build embeds them. */
function cmakeScripts(file: string, list: RegExp): Array<[string, string]> {
  const entries = readFileSync(path.join(root, file), "utf8").match(list)?.[1] ?? "";
  return entries
    .split(/\s+/)
    .filter(Boolean)
    .map((entry) => entry.split(":") as [string, string]);
}

const hostScripts = cmakeScripts("config/CMakeLists.txt", /set\(SHELL_SCRIPTS ([^)]*)\)/);
const shellOwnScripts = cmakeScripts("src/shell/CMakeLists.txt", /-DSCRIPTS=(\S+)/);

let bridge: FakeBridge;

beforeEach(() => {
  document.body.innerHTML = `
    <div data-kestovar-drag-region id="bar"><button id="control">x</button></div>
    <a id="web" target="_blank" href="https://example.org/help">help</a>
    <a id="file" target="_blank" href="file:///etc/passwd">file</a>
    <a id="same" href="https://example.org/">same window</a>`;
  bridge = installFakeBridge();
});

afterEach(() => bridge.uninstall());

describe("the fake host's scripts", () => {
  it("are the host's global scripts, file for file and in its injection order", () => {
    expect(INJECTED_SCRIPTS.map(([name]) => name)).toEqual(hostScripts.map(([file]) => file));
    for (const [name, source] of INJECTED_SCRIPTS) expect(source, name).toBe(readFileSync(path.join(scriptsDir, `${name}.js`), "utf8"));
  });

  it("leave out only the shell's own scripts, which the page does not build on", () => {
    const files = readdirSync(scriptsDir).map((file) => file.replace(/\.js$/, ""));
    const left = files.filter((file) => !INJECTED_SCRIPTS.some(([name]) => name === file));
    expect(left.sort()).toEqual(shellOwnScripts.map(([file]) => file).sort());
  });

  it("give the page each member the host's scripts attach, and the core script's own internals", () => {
    const api = (globalThis as Record<string, unknown>).__KESTOVAR__ as Record<string, unknown>;
    for (const [, member] of hostScripts) expect(api[member], member).toBeTypeOf("object");
    const internals = (globalThis as Record<string, unknown>).__KESTOVAR_INTERNALS__;
    expect(internals).toBe(bridge.internals);
    expect(Object.keys(bridge.internals).sort()).toEqual(["convertFileSrc", "invoke", "runCallback", "transformCallback", "unregisterCallback"]);
  });
});

/** Whether the scripts took the event over; jsdom does not follow the links either way. */
function press(id: string, type: "mousedown" | "click", init: MouseEventInit): boolean {
  let taken = false;
  const afterScripts = (event: Event) => {
    taken = event.defaultPrevented;
    event.preventDefault();
  };
  window.addEventListener(type, afterScripts, { once: true });
  document.getElementById(id)!.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, ...init }));
  return taken;
}

describe("the scripts' document listeners", () => {
  type Sent = Array<{ command: string; args: unknown }>;
  const cases: Array<[string, string, "mousedown" | "click", MouseEventInit, Sent, boolean]> = [
    ["a press on a drag region is taken and waits for the pointer to move", "bar", "mousedown", { button: 0, detail: 1 }, [], true],
    ["a double press toggles maximise", "bar", "mousedown", { button: 0, detail: 2 }, [{ command: "plugin:window|internal_toggle_maximize", args: { label: "main" } }], true],
    ["a press on a control inside the region does not", "control", "mousedown", { button: 0, detail: 1 }, [], false],
    ["a secondary press does not", "bar", "mousedown", { button: 2, detail: 1 }, [], false],
    [
      "a web link for a new window opens with the desktop's handler",
      "web",
      "click",
      { button: 0 },
      [{ command: "plugin:shell|open", args: { path: "https://example.org/help" } }],
      true,
    ],
    ["a file link for a new window is left alone", "file", "click", { button: 0 }, [], false],
    ["a link in the same window is left alone", "same", "click", { button: 0 }, [], false],
  ];
  const sentCommands = () => bridge.calls.map(({ command, args }) => ({ command, args: JSON.parse(JSON.stringify(args)) }));

  it.each(cases)("%s", (_name, id, type, init, sent, wasTaken) => {
    const taken = press(id, type, init);
    expect(sentCommands()).toEqual(sent);
    expect(taken).toBe(wasTaken);
  });

  const move = (screenX: number, screenY: number, buttons: number) => document.dispatchEvent(new MouseEvent("mousemove", { bubbles: true, screenX, screenY, buttons }));
  const dragging = [{ command: "plugin:window|start_dragging", args: { label: "main" } }];

  it.each<[string, Array<[number, number, number]>, Sent]>([
    [
      "a move of 4 px with the button held moves the window, once",
      [
        [102, 100, 1],
        [104, 100, 1],
        [120, 100, 1],
      ],
      dragging,
    ],
    ["a move under 4 px does not", [[103, 103, 1]], []],
    [
      "a move after the button was let go does not",
      [
        [110, 100, 0],
        [120, 100, 1],
      ],
      [],
    ],
  ])("%s", (_name, moves, sent) => {
    press("bar", "mousedown", { button: 0, detail: 1, screenX: 100, screenY: 100 });
    for (const [x, y, buttons] of moves) move(x, y, buttons);
    expect(sentCommands()).toEqual(sent);
  });

  it("leave the document when the fake host is uninstalled", () => {
    bridge.uninstall();
    press("bar", "mousedown", { button: 0, detail: 1 });
    press("web", "click", { button: 0 });
    expect(bridge.calls).toEqual([]);
  });
});

describe("the core script's own command sender", () => {
  // Names that a listing of text or JSON would have to escape, and one that looks like a kind code.
  const named: Array<[string, string]> = [
    ["a folder", "d"],
    ["b.json", "f"],
    ["c-link", "l"],
    ["d-pipe", "-"],
    ['line\nbreak, "quoted" and back\\slash.txt', "f"],
    ["tab\there 🎨 ü.png", "f"],
    ["f", "d"],
  ];
  const listing = named.map(([, kind]) => kind).join("") + named.map(([name]) => "\0" + name).join("");
  const expanded = named.map(([name, kind]) => ({ name, isDirectory: kind === "d", isFile: kind === "f", isSymlink: kind === "l" }));
  const other = { names: ["a"], types: "d" };
  const answer = (contentType: string, body: unknown) => new Response(typeof body === "string" ? body : JSON.stringify(body), { headers: { "Content-Type": contentType } });

  afterEach(() => vi.unstubAllGlobals());

  it.each<[string, () => Response, unknown]>([
    ["a compact listing in the answer becomes one entry per name", () => answer("application/vnd.kestovar.listing", listing), expanded],
    ["a compact listing sent as a file of its text too", () => answer("application/vnd.kestovar.file+json", { file: "t1", listing: true }), expanded],
    ["an empty listing becomes no entries", () => answer("application/vnd.kestovar.listing", ""), []],
    ["other JSON sent as a file stays as it is", () => answer("application/vnd.kestovar.file+json", { file: "t1", json: true }), other],
    ["other JSON in the answer stays as it is", () => answer("application/json", other), other],
  ])("%s", async (_name, respond, expected) => {
    vi.stubGlobal(
      "fetch",
      vi.fn(async () => respond()),
    );
    const page: Record<string, unknown> = {
      __KESTOVAR_FILES__: {
        takeJson: (_token: string, done: (value: unknown) => void) => done(other),
        takeText: (_token: string, done: (value: unknown) => void) => done(listing),
      },
    };
    new Function("window", "document", coreScript)(page, { addEventListener() {} });
    const internals = page.__KESTOVAR_INTERNALS__ as { invoke: (command: string, args: unknown) => Promise<unknown> };
    expect(await internals.invoke("plugin:fs|read_dir", { path: "/x" })).toEqual(expected);
  });
});
