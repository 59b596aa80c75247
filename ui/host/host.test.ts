import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import * as host from "./index";
import { FAKE_APP_DATA, FAKE_DOWNLOADS, FakeBridge, installFakeBridge } from "./fake-bridge";

let bridge: FakeBridge;

beforeEach(() => {
  bridge = installFakeBridge();
});

afterEach(() => {
  bridge.uninstall();
});

const F = `${FAKE_APP_DATA}/f.txt`;
const RESIZE_EVENT = "kestovar://resize";

describe("wrappers send the exact command keys and arguments", () => {
  const cases: Array<[string, () => Promise<unknown>, string, Record<string, unknown>]> = [
    ["fs.exists", () => host.fs.exists(F), "plugin:fs|exists", { path: F }],
    ["fs.mkdir", () => host.fs.mkdir(`${FAKE_APP_DATA}/a/b`, { recursive: true }), "plugin:fs|mkdir", { path: `${FAKE_APP_DATA}/a/b`, options: { recursive: true } }],
    ["fs.create", () => host.fs.create(F), "plugin:fs|create", { path: F }],
    ["fs.remove", () => host.fs.create(F).then(() => host.fs.remove(F, { recursive: true })), "plugin:fs|remove", { path: F, options: { recursive: true } }],
    ["fs.rename", () => host.fs.create(F).then(() => host.fs.rename(F, `${F}.old`)), "plugin:fs|rename", { oldPath: F, newPath: `${F}.old` }],
    ["fs.readDir", () => host.fs.readDir(FAKE_APP_DATA), "plugin:fs|read_dir", { path: FAKE_APP_DATA }],
    ["fs.stat", () => host.fs.stat(FAKE_APP_DATA), "plugin:fs|stat", { path: FAKE_APP_DATA }],
    ["path.appDataDir", () => host.path.appDataDir(), "plugin:path|resolve_directory", { directory: 14 }],
    ["path.appLocalDataDir", () => host.path.appLocalDataDir(), "plugin:path|resolve_directory", { directory: 15 }],
    ["path.downloadDir", () => host.path.downloadDir(), "plugin:path|resolve_directory", { directory: 7 }],
    ["path.join", () => host.path.join("/a", "b", "c.txt"), "plugin:path|join", { paths: ["/a", "b", "c.txt"] }],
    ["dialog.open", () => host.dialog.open({ directory: true, recursive: true }), "plugin:dialog|open", { options: { directory: true, recursive: true } }],
    ["dialog.save", () => host.dialog.save({ defaultPath: "/x.zip" }), "plugin:dialog|save", { options: { defaultPath: "/x.zip" } }],
    [
      "dialog.confirm",
      () => host.dialog.confirm("Sure?", { title: "T", okLabel: "Close", cancelLabel: "Cancel" }),
      "plugin:dialog|confirm",
      { message: "Sure?", title: "T", okButtonLabel: "Close", cancelButtonLabel: "Cancel" },
    ],
    ["os.locale", () => host.os.locale(), "plugin:os|locale", {}],
    ["app.getVersion", () => host.app.getVersion(), "plugin:app|version", {}],
    ["app.getName", () => host.app.getName(), "plugin:app|name", {}],
    ["app.getShellVersion", () => host.app.getShellVersion(), "plugin:app|shell_version", {}],
    ["currentWindow.isMaximized", () => host.currentWindow.isMaximized(), "plugin:window|is_maximized", { label: "main" }],
    ["currentWindow.minimize", () => host.currentWindow.minimize(), "plugin:window|minimize", { label: "main" }],
    ["currentWindow.toggleMaximize", () => host.currentWindow.toggleMaximize(), "plugin:window|toggle_maximize", { label: "main" }],
    ["currentWindow.isFullscreen", () => host.currentWindow.isFullscreen(), "plugin:window|is_fullscreen", { label: "main" }],
    ["currentWindow.setFullscreen", () => host.currentWindow.setFullscreen(true), "plugin:window|set_fullscreen", { label: "main", value: true }],
    ["currentWindow.close", () => host.currentWindow.close(), "plugin:window|close", { label: "main" }],
    ["currentWindow.isFocused", () => host.currentWindow.isFocused(), "plugin:window|is_focused", { label: "main" }],
    ["currentWindow.show", () => host.currentWindow.show(), "plugin:window|show", { label: "main" }],
    ["currentWindow.startDragging", () => host.currentWindow.startDragging(), "plugin:window|start_dragging", { label: "main" }],
    ["currentWindow.internalToggleMaximize", () => host.currentWindow.internalToggleMaximize(), "plugin:window|internal_toggle_maximize", { label: "main" }],
    ["relaunch", () => host.relaunch(), "plugin:process|restart", {}],
    ["updater.check", () => host.updater.check(), "plugin:updater|check", {}],
    ["hostLog", () => host.hostLog("warn", "m"), "plugin:log|log", { level: 4, message: "m" }],
    ["writeClipboardText", () => host.writeClipboardText("logs"), "plugin:clipboard-manager|write_text", { text: "logs" }],
    ["shellOpen", () => host.shellOpen("https://example.org/", "Safari"), "plugin:shell|open", { path: "https://example.org/", with: "Safari" }],
    ["sendCrashEnvelope", () => host.sendCrashEnvelope("{}\n{}"), "plugin:sentry|envelope", { envelope: "{}\n{}" }],
    ["sendCrashBreadcrumb", () => host.sendCrashBreadcrumb({ message: "b" }), "plugin:sentry|breadcrumb", { breadcrumb: { message: "b" } }],
    ["openSomething", () => host.openSomething("/logs/"), "open_something", { path: "/logs/" }],
    ["getBedrockWindowsVersions", () => host.getBedrockWindowsVersions(), "get_bedrock_windows_versions", {}],
    [
      "packagePack",
      () => host.packagePack({ path: "/out", finalFilePath: "/d.zip", excludedFolders: ["db"] }),
      "package_pack",
      { path: "/out", finalFilePath: "/d.zip", excludedFolders: ["db"] },
    ],
    ["getSessionUuid", () => host.getSessionUuid(), "get_session_uuid", {}],
    ["getDeviceUniqueId", () => host.getDeviceUniqueId(), "get_device_unique_id", {}],
    ["bringToFront", () => host.bringToFront(), "bring_to_front", {}],
    [
      "copyFolderCommand",
      () => host.copyFolderCommand({ sourcePath: "/s", targetPath: "/t", pathToReplace: null, bpFolderName: "BP" }),
      "copy_folder_command",
      { sourcePath: "/s", targetPath: "/t", pathToReplace: null, bpFolderName: "BP" },
    ],
    [
      "decompressZipFile",
      () => host.decompressZipFile({ filePath: "/a.zip", fileTargetPath: "/t", deleteFile: false }),
      "decompress_zip_file",
      { filePath: "/a.zip", fileTargetPath: "/t", deleteFile: false },
    ],
    [
      "decompressAddonZipFile",
      () => host.decompressAddonZipFile({ filePath: "/a.mcaddon", fileTargetPath: "/t", deleteFile: true, rpFolderName: "RP" }),
      "decompress_addon_zip_file",
      { filePath: "/a.mcaddon", fileTargetPath: "/t", deleteFile: true, rpFolderName: "RP" },
    ],
  ];

  it.each(cases)("%s", async (_name, call, command, args) => {
    await call();
    const last = bridge.calls[bridge.calls.length - 1];
    expect(last.command).toBe(command);
    // Undefined members vanish when the host serialises the object; compare what the host receives.
    expect(JSON.parse(JSON.stringify(last.args))).toStrictEqual(args);
  });
});

describe("bytes travel as bytes", () => {
  it("writeFile sends the raw bytes with the path URI-encoded and the options as JSON in headers", async () => {
    const path = `${FAKE_APP_DATA}/logs dir/ä #1.bin`;
    await host.fs.mkdir(`${FAKE_APP_DATA}/logs dir`);
    await host.fs.writeFile(path, new Uint8Array([0, 255, 7]), { append: true });
    const [call] = bridge.callsTo("plugin:fs|write_file");
    expect(call.args).toBeInstanceOf(Uint8Array);
    expect([...(call.args as Uint8Array)]).toEqual([0, 255, 7]);
    expect(call.headers).toEqual({ path: encodeURIComponent(path), options: '{"append":true}' });
    expect([...bridge.fs.readBytes(path)]).toEqual([0, 255, 7]);
  });

  it("writeTextFile sends UTF-8 bytes and readTextFile decodes them", async () => {
    await host.fs.writeTextFile(F, "Français ✓");
    const [call] = bridge.callsTo("plugin:fs|write_text_file");
    expect(call.args).toBeInstanceOf(Uint8Array);
    expect(call.headers.options).toBe("{}");
    expect(await host.fs.readTextFile(F)).toBe("Français ✓");
  });

  it("readFile answers a Uint8Array of the file's bytes", async () => {
    bridge.fs.writeFile(F, new Uint8Array([1, 2, 3]));
    const bytes = await host.fs.readFile(F);
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect([...bytes]).toEqual([1, 2, 3]);
  });

  it("readTextFile also accepts a host that answers text", async () => {
    bridge.handle("plugin:fs|read_text_file", () => "plain");
    expect(await host.fs.readTextFile(F)).toBe("plain");
  });
});

describe("injected values and the bridge itself", () => {
  it("reads os and path values without a command", () => {
    expect([host.os.platform(), host.os.arch(), host.os.version(), host.os.type(), host.path.sep()]).toEqual(["macos", "x86_64", "14.5.0", "macos", "/"]);
    expect(bridge.calls).toEqual([]);
  });

  it("convertFileSrc gives the asset address of an absolute path", () => {
    expect(host.convertFileSrc("/a b/c.png")).toBe("asset://localhost/%2Fa%20b%2Fc.png");
  });

  it("outside the host window nothing reaches a host and calls reject", async () => {
    bridge.uninstall();
    expect(host.hasHostBridge()).toBe(false);
    await expect(host.getSessionUuid()).rejects.toBe(host.NO_BRIDGE_ERROR);
    await expect(host.fs.exists("/x")).rejects.toBe(host.NO_BRIDGE_ERROR);
    const unreadable: Array<[() => unknown, string]> = [
      [() => host.os.platform(), "The operating-system values are not injected outside the host window"],
      [() => host.path.sep(), "The path values are not injected outside the host window"],
      [() => host.convertFileSrc("/a.png"), host.NO_BRIDGE_ERROR],
    ];
    for (const [read, text] of unreadable) expect(read).toThrow(new Error(text));
    expect(bridge.calls).toEqual([]);
  });

  it("the host's error text reaches the caller unchanged", async () => {
    await expect(host.os.hostname()).rejects.toBe("Command plugin:os|hostname not allowed by ACL");
    bridge.fail("get_session_uuid", "boom", 1);
    await expect(host.getSessionUuid()).rejects.toBe("boom");
    expect(await host.getSessionUuid()).toBe("");
  });
});

describe("events", () => {
  it("listen registers a callback, delivers {event, id, payload} and unlisten ends it", async () => {
    const seen: unknown[] = [];
    const unlisten = await host.events.listen<string>("menu-action", (e) => seen.push(e));
    const [call] = bridge.callsTo("plugin:event|listen");
    expect(call.args).toMatchObject({ event: "menu-action", target: { kind: "Any" }, handler: expect.any(Number) });
    bridge.emit("menu-action", "settings");
    bridge.emit("other", "x");
    expect(seen).toEqual([{ event: "menu-action", id: 1, payload: "settings" }]);
    await unlisten();
    await unlisten();
    expect(bridge.callsTo("plugin:event|unlisten").map((c) => c.args)).toEqual([{ event: "menu-action", eventId: 1 }]);
    bridge.emit("menu-action", "quit");
    expect(seen).toHaveLength(1);
  });

  it("onResized listens for the resize event targeted at window main", async () => {
    const handler = vi.fn();
    await host.currentWindow.onResized(handler);
    expect(bridge.activeListeners()).toEqual([{ event: RESIZE_EVENT, target: { kind: "Window", label: "main" }, eventId: 1 }]);
    bridge.emit(RESIZE_EVENT, { width: 1300, height: 900 });
    expect(handler).toHaveBeenCalledWith({ event: RESIZE_EVENT, id: 1, payload: { width: 1300, height: 900 } });
  });
});

describe("updater", () => {
  it("check answers null without an update", async () => {
    expect(await host.updater.check()).toBeNull();
  });

  it("downloadAndInstall passes the update's resource id and a progress channel", async () => {
    bridge.update = { rid: 9, currentVersion: "1.0.8", version: "1.0.9", date: "2025-01-01" };
    const update = await host.updater.check();
    const events: unknown[] = [];
    await update!.downloadAndInstall((e) => events.push(e));
    const [call] = bridge.callsTo("plugin:updater|download_and_install");
    expect(call.args).toEqual({ onEvent: expect.stringMatching(/^__CHANNEL__:\d+$/), rid: 9 });
    expect(events).toEqual(bridge.downloadEvents);
    expect(bridge.installed).toBe(true);
  });
});

describe("fake bridge", () => {
  it("keeps modification times from its clock", async () => {
    let now = 1_000;
    bridge.uninstall();
    bridge = installFakeBridge({ clock: () => now });
    await host.fs.mkdir(`${FAKE_APP_DATA}/Projects`);
    now = 5_000;
    await host.fs.writeTextFile(`${FAKE_APP_DATA}/Projects/p.json`, "{}");
    expect((await host.fs.stat(`${FAKE_APP_DATA}/Projects`)).mtime).toEqual(new Date(1_000));
    expect((await host.fs.stat(`${FAKE_APP_DATA}/Projects/p.json`)).mtime).toEqual(new Date(5_000));
    bridge.fs.setMtime(`${FAKE_APP_DATA}/Projects`, 42);
    expect((await host.fs.stat(`${FAKE_APP_DATA}/Projects`)).mtime?.getTime()).toBe(42);
  });

  it("appends, replaces and refuses like the host's file system", async () => {
    await host.fs.writeTextFile(F, "a\n", { append: true });
    await host.fs.writeTextFile(F, "b\n", { append: true });
    expect(bridge.fs.readText(F)).toBe("a\nb\n");
    await host.fs.writeTextFile(F, "c");
    expect(bridge.fs.readText(F)).toBe("c");
    await expect(host.fs.writeTextFile(F, "d", { createNew: true })).rejects.toMatch(/File exists/);
    await expect(host.fs.writeTextFile(`${FAKE_APP_DATA}/missing/x`, "d")).rejects.toMatch(/No such file/);
    await expect(host.fs.readFile(`${FAKE_APP_DATA}/nothing`)).rejects.toMatch(/No such file/);
    await expect(host.fs.mkdir(`${FAKE_APP_DATA}/x/y`)).rejects.toMatch(/No such file/);
    await expect(host.fs.mkdir(FAKE_APP_DATA)).rejects.toMatch(/File exists/);
    await host.fs.mkdir(FAKE_APP_DATA, { recursive: true });
  });

  it("lists, renames and removes folders with their contents", async () => {
    bridge.fs.writeFile(`${FAKE_APP_DATA}/P/1/project.json`, "{}");
    bridge.fs.writeFile(`${FAKE_APP_DATA}/P/2.txt`, "x");
    expect(await host.fs.readDir(`${FAKE_APP_DATA}/P`)).toEqual([
      { name: "1", isDirectory: true, isFile: false, isSymlink: false },
      { name: "2.txt", isDirectory: false, isFile: true, isSymlink: false },
    ]);
    await expect(host.fs.remove(`${FAKE_APP_DATA}/P`)).rejects.toMatch(/not empty/);
    await host.fs.rename(`${FAKE_APP_DATA}/P`, `${FAKE_APP_DATA}/Q`);
    expect(bridge.fs.readText(`${FAKE_APP_DATA}/Q/1/project.json`)).toBe("{}");
    await host.fs.remove(`${FAKE_APP_DATA}/Q`, { recursive: true });
    expect(bridge.fs.exists(`${FAKE_APP_DATA}/Q`)).toBe(false);
    expect(bridge.fs.list(FAKE_APP_DATA)).toEqual([]);
    expect(bridge.fs.isDirectory(FAKE_DOWNLOADS)).toBe(true);
  });

  it("limits paths to the host's scope until a dialog picks them", async () => {
    await expect(host.fs.exists("/etc/passwd")).rejects.toBe("forbidden path: /etc/passwd");
    bridge.fs.writeFile("/Volumes/usb/pack/manifest.json", "{}");
    bridge.dialogAnswers.open = "/Volumes/usb/pack";
    await host.dialog.open({ directory: true, recursive: true });
    expect(await host.fs.readTextFile("/Volumes/usb/pack/manifest.json")).toBe("{}");
    expect(await host.fs.exists(`${FAKE_DOWNLOADS}/x.zip`)).toBe(false);
  });

  it("refuses, fails and lets a handler answer any command", async () => {
    bridge.refuse("plugin:fs|exists");
    await expect(host.fs.exists(F)).rejects.toBe("Command plugin:fs|exists not allowed by ACL");
    bridge.allow("plugin:fs|exists");
    expect(await host.fs.exists(F)).toBe(false);
    bridge.fail("plugin:app|version", "no version");
    await expect(host.app.getVersion()).rejects.toBe("no version");
    await expect(host.app.getVersion()).rejects.toBe("no version");
    bridge.handle("get_device_unique_id", () => "sys-abc");
    expect(await host.getDeviceUniqueId()).toBe("sys-abc");
    await expect(host.invoke("plugin:fs|copy_file", {})).rejects.toBe("Command plugin:fs|copy_file not allowed by ACL");
    await expect(host.invoke("Get_session_uuid", {})).rejects.toBe("Command Get_session_uuid not found");
  });

  it("checks host command arguments as the host does", async () => {
    await expect(host.invoke("decompress_zip_file", { filePath: "/a", fileTargetPath: "/b" })).rejects.toBe(
      "invalid args `deleteFile` for command `decompress_zip_file`: command decompress_zip_file missing required key deleteFile",
    );
    await expect(host.invoke("open_something", { path: 3 })).rejects.toBe("invalid args `path` for command `open_something`: invalid type: integer `3`, expected a string");
    expect(await host.invoke("get_session_uuid", { path: "ignored" })).toBe("");
  });

  it("records shell, clipboard, log and crash-report hand-overs", async () => {
    await host.shellOpen("https://example.org/");
    await host.writeClipboardText("copied");
    await host.hostLog("info", "hello");
    await host.sendCrashEnvelope("env");
    await host.openSomething("/x/");
    await host.relaunch();
    expect(bridge.shellOpened).toEqual([{ path: "https://example.org/" }]);
    expect(bridge.clipboard).toBe("copied");
    expect(bridge.hostLogs).toEqual([{ level: 3, message: "hello" }]);
    expect(bridge.envelopes).toEqual(["env"]);
    expect(bridge.launched).toEqual(["/x/"]);
    expect(bridge.restarts).toBe(1);
  });

  it("uninstall restores the globals it replaced", () => {
    const outer = bridge;
    const inner = installFakeBridge();
    inner.uninstall();
    expect((globalThis as Record<string, unknown>).__KESTOVAR_INTERNALS__).toBe(outer.internals);
  });
});
