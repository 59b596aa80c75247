import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FAKE_APP_DATA, type FakeBridge, installFakeBridge } from "@/host/fake-bridge";
import { createLogManager, type CaptureException, type LogManagerApi } from "./log-manager";
import { formatLogValue, formatMessage } from "./format-log-value";

const LOGS = `${FAKE_APP_DATA}/logs`;

let bridge: FakeBridge;
let capture: ReturnType<typeof vi.fn<CaptureException>>;
let log: LogManagerApi;

function at(iso: string): void {
  vi.setSystemTime(new Date(iso));
}

function fileLines(day: string): string[] {
  const file = `${LOGS}/${day}.log`;
  return bridge.fs.exists(file) ? bridge.fs.readText(file).split("\n").slice(0, -1) : [];
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  at("2024-03-05T10:20:30.456Z");
  bridge = installFakeBridge();
  capture = vi.fn<CaptureException>();
  log = createLogManager({ captureException: capture });
});

afterEach(() => {
  bridge.uninstall();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the daily file and the host log", () => {
  it("writes the exact line into the UTC day's file, creating the folder, and hands it to the host", async () => {
    await log.info("[load] [loadSettings] → Loaded", { a: 1 });
    expect(fileLines("2024-03-05")).toEqual(["[2024-03-05T10:20:30.456Z] [INFO] [load] [loadSettings] → Loaded {", '  "a": 1', "}"]);
    expect(bridge.fs.isDirectory(LOGS)).toBe(true);
    expect(bridge.hostLogs).toEqual([{ level: 3, message: '[load] [loadSettings] → Loaded {\n  "a": 1\n}' }]);
    const [write] = bridge.callsTo("plugin:fs|write_file");
    expect(JSON.parse(write.headers.options)).toEqual({ append: true });
    expect(decodeURIComponent(write.headers.path)).toBe(`${LOGS}/2024-03-05.log`);
  });

  it.each([
    ["debug", "DEBUG", 2],
    ["info", "INFO", 3],
    ["warn", "WARN", 4],
    ["error", "ERROR", 5],
  ] as const)("%s lines carry [%s] in the file and host level %i", async (level, tag, hostLevel) => {
    await log[level]("|PACKAGE| step");
    expect(fileLines("2024-03-05")).toEqual([`[2024-03-05T10:20:30.456Z] [${tag}] |PACKAGE| step`]);
    expect(bridge.hostLogs).toEqual([{ level: hostLevel, message: "|PACKAGE| step" }]);
  });

  it("keeps a level the message already carries, so it shows twice", async () => {
    await log.debug("[DEBUG] [load] [loadSettings] → Loading Settings...");
    expect(fileLines("2024-03-05")).toEqual(["[2024-03-05T10:20:30.456Z] [DEBUG] [DEBUG] [load] [loadSettings] → Loading Settings..."]);
  });

  it("starts a new file at midnight UTC", async () => {
    at("2024-03-05T23:59:59.999Z");
    await log.info("last");
    at("2024-03-06T00:00:00.000Z");
    await log.info("first");
    expect(fileLines("2024-03-05")).toEqual(["[2024-03-05T23:59:59.999Z] [INFO] last"]);
    expect(fileLines("2024-03-06")).toEqual(["[2024-03-06T00:00:00.000Z] [INFO] first"]);
  });

  it("keeps every line of a burst, in the order logged, when the host answers out of order", async () => {
    bridge.uninstall();
    // Path lookups answer at random speeds, as a busy host does.
    bridge = installFakeBridge({ delay: (call) => (call.command.startsWith("plugin:path") || call.command.endsWith("|exists") ? Math.random() * 8 : 0) });
    log = createLogManager({ captureException: capture });
    await Promise.all(Array.from({ length: 25 }, (_, i) => log.info(`line ${i}`)));
    expect(fileLines("2024-03-05")).toEqual(Array.from({ length: 25 }, (_, i) => `[2024-03-05T10:20:30.456Z] [INFO] line ${i}`));
    expect(bridge.hostLogs.map((record) => record.message)).toEqual(Array.from({ length: 25 }, (_, i) => `line ${i}`));
  });
});

describe("de-duplication and the in-progress rule", () => {
  it("drops an identical line inside 2000 ms of the last accepted one", async () => {
    for (const t of ["10:00:00.000", "10:00:01.500", "10:00:02.100"]) {
      at(`2024-03-05T${t}Z`);
      await log.info("same", 1);
    }
    expect(fileLines("2024-03-05")).toEqual(["[2024-03-05T10:00:00.000Z] [INFO] same 1", "[2024-03-05T10:00:02.100Z] [INFO] same 1"]);
  });

  it("measures the window from the last accepted line", async () => {
    for (let ms = 0; ms <= 6000; ms += 1500) {
      vi.setSystemTime(Date.UTC(2024, 2, 5, 10) + ms);
      await log.info("tick");
    }
    expect(fileLines("2024-03-05").map((l) => l.slice(12, 24))).toEqual(["10:00:00.000", "10:00:03.000", "10:00:06.000"]);
  });

  it("treats other values or another level as another line", async () => {
    await log.info("same", 1);
    await log.info("same", 2);
    await log.warn("same", 1);
    expect(fileLines("2024-03-05")).toHaveLength(3);
  });

  it("drops a call whose message is still being written, except at debug where values count", async () => {
    await Promise.all([log.info("Dismissing toast", "a"), log.info("Dismissing toast", "b")]);
    expect(fileLines("2024-03-05")).toEqual(['[2024-03-05T10:20:30.456Z] [INFO] Dismissing toast "a"']);
    await Promise.all([log.debug("step", "a"), log.debug("step", "b")]);
    expect(fileLines("2024-03-05")).toHaveLength(3);
  });

  it("a failed write reaches the console only, and the line stays dropped for the window", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    await log.info("kept");
    bridge.fail("plugin:fs|write_file", "disk full", 1);
    await expect(log.info("lost")).resolves.toBeUndefined();
    expect(consoleError).toHaveBeenCalledWith("[LogManager] Failed to write to log file:", "disk full");
    expect(bridge.hostLogs.map((record) => record.message)).toEqual(["kept"]);
    await log.info("lost");
    expect(fileLines("2024-03-05")).toEqual(["[2024-03-05T10:20:30.456Z] [INFO] kept"]);
  });

  it("makes the logs folder again when it was removed while the application runs", async () => {
    await log.info("before");
    bridge.fs.remove(LOGS);
    await log.info("after");
    expect(fileLines("2024-03-05")).toEqual(["[2024-03-05T10:20:30.456Z] [INFO] after"]);
  });
});

describe("error calls", () => {
  it("report a new error with the message's source tag when no error is given", async () => {
    await log.error("[Analytics] All device ID methods failed, using random UUID");
    const [error, context] = capture.mock.calls[0];
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).name).toBe("Error");
    expect((error as Error).message).toBe("[Analytics] All device ID methods failed, using random UUID");
    expect(context).toEqual({
      extra: { logMessage: "[Analytics] All device ID methods failed, using random UUID", logContext: {} },
      tags: { errorType: "Error", errorSource: "Analytics" },
    });
  });

  it("tag a message without a closing bracket as unknown and keep the given error's name", async () => {
    await log.error("|CLONE| Error during clone:", new TypeError("bad"));
    const [error, context] = capture.mock.calls[0];
    expect((error as Error).message).toBe("bad");
    expect(context.tags).toEqual({ errorType: "TypeError", errorSource: "unknown" });
  });

  it("summarise the other values in the log context", async () => {
    const err = new Error("x");
    await log.error("[Store] failed", err, "text", { name: "n", list: [1, 2, 3], nested: { a: 1 }, when: new Date(0), none: null }, 7, { a: 1 }, { b: 2 });
    expect(capture.mock.calls[0][0]).toBe(err);
    expect(capture.mock.calls[0][1].extra.logContext).toEqual({
      value_1: "text",
      object_2: { name: "n", list_length: 3, nested_type: "object", when: new Date(0), none: null },
      value_3: 7,
      // objects from number 4 on are left out
    });
  });

  it("note a summary that throws", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const hostile = Object.defineProperty({}, "boom", {
      enumerable: true,
      get() {
        throw new Error("getter");
      },
    });
    await log.error("[X] y", hostile);
    expect(capture.mock.calls[0][1].extra.logContext).toEqual({ error_parsing_object_1: "Error: getter" });
  });

  it("hand every call to the crash-report client, also when the line is dropped", async () => {
    await log.error("[A] same");
    await log.error("[A] same");
    expect(capture).toHaveBeenCalledTimes(2);
    expect(fileLines("2024-03-05")).toHaveLength(1);
  });

  it("write a line of their own when the crash-report hand-off throws", async () => {
    const consoleError = vi.spyOn(console, "error").mockImplementation(() => {});
    const failure = new Error("no client");
    capture.mockImplementation(() => {
      throw failure;
    });
    await log.error("[A] broken");
    expect(consoleError).toHaveBeenCalledWith("[LogManager] Failed to send error to Sentry:", failure);
    const lines = fileLines("2024-03-05");
    expect(lines[0]).toMatch(/^\[2024-03-05T10:20:30\.456Z\] \[ERROR\] \[LogManager\] Failed to send error to Sentry \{$/);
    expect(lines.at(-1)).toBe("[2024-03-05T10:20:30.456Z] [ERROR] [A] broken");
    expect(bridge.hostLogs).toEqual([{ level: 5, message: "[A] broken" }]);
  });
});

describe("outside the host window", () => {
  it("never rejects, writes nothing and still reports errors", async () => {
    bridge.uninstall();
    const consoleInfo = vi.spyOn(console, "info").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(log.info("[page] hello")).resolves.toBeUndefined();
    await expect(log.error("[page] oops")).resolves.toBeUndefined();
    expect(consoleInfo).toHaveBeenCalledWith("[2024-03-05T10:20:30.456Z] [INFO] [page] hello");
    expect(capture).toHaveBeenCalledTimes(1);
    expect(bridge.calls).toEqual([]);
  });
});

describe("the console echo of the host log", () => {
  it("subscribes once to the host log event and prints records without colour codes", async () => {
    const consoleWarn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await Promise.all([log.info("a"), log.info("b")]);
    await log.info("c");
    expect(bridge.callsTo("plugin:event|listen").map((c) => (c.args as { event: string }).event)).toEqual(["log://log"]);
    bridge.emit("log://log", { level: 4, message: "\u001b[33mWARN\u001b[0m careful" });
    expect(consoleWarn).toHaveBeenCalledWith("WARN careful");
  });

  it("hands a follower the records that came before it and those after, without colour codes", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    await log.info("attaches the echo");
    bridge.emit("log://log", { level: 4, message: "\u001b[33mWARN\u001b[0m The log folder cannot be used" });
    const followed: unknown[] = [];
    log.followHostRecords((record) => followed.push(record));
    bridge.emit("log://log", { level: 5, message: "later" });
    expect(followed).toEqual([
      { level: 4, message: "WARN The log folder cannot be used" },
      { level: 5, message: "later" },
    ]);
  });
});

describe("formatMessage and formatLogValue", () => {
  it("returns the message alone without values", () => {
    expect(formatMessage("plain")).toBe("plain");
    expect(formatMessage("plain", [])).toBe("plain");
  });

  it.each([
    ["undefined", undefined, "undefined"],
    ["null", null, "null"],
    ["a number", 4.5, "4.5"],
    ["a text", 'say "hi"', '"say \\"hi\\""'],
    ["a big integer", 12n, "12n"],
    ["a 300-character text", "x".repeat(300), `"${"x".repeat(300)}"`],
    ["a 301-character text", "y".repeat(301), `"${"y".repeat(300)}..."[Truncated String]`],
    ["an empty array", [], "[]"],
    ["an empty object", {}, "{}"],
    ["a date", new Date(0), "{}"],
    ["a map", new Map([[1, 2]]), "{}"],
    ["a nested record", { a: [1, { b: true }] }, '{\n  "a": [\n    1,\n    {\n      "b": true\n    }\n  ]\n}'],
  ])("%s", (_name, value, expected) => {
    expect(formatLogValue(value)).toBe(expected);
  });

  it("shows 50 items of an array and counts the rest", () => {
    const lines = formatLogValue(Array.from({ length: 55 }, (_, i) => i)).split("\n");
    expect(lines).toHaveLength(53);
    expect(lines[50]).toBe("  49,");
    expect(lines[51]).toBe('  "...(5 more items)"');
  });

  it("shows 10 items of a translations member", () => {
    const translations = Array.from({ length: 12 }, (_, i) => ({ key: `k${i}` }));
    const text = formatLogValue({ translations });
    expect(text.match(/"key"/g)).toHaveLength(10);
    expect(text).toContain('    "...(2 more items)"');
    expect(text.split("\n")[2]).toBe("    {");
  });

  it("marks a cycle at the repeat but not a value seen twice", () => {
    const shared = { s: 1 };
    const cyclic: Record<string, unknown> = { shared, again: shared };
    cyclic.self = cyclic;
    const text = formatLogValue(cyclic);
    expect(text).toContain('"self": "[Circular Reference]"');
    expect(text.match(/"s": 1/g)).toHaveLength(2);
  });

  it("stops at depth 30", () => {
    let deep: unknown = { end: true };
    for (let i = 0; i < 31; i++) deep = { d: deep };
    expect(formatLogValue(deep)).toContain('"[Object Depth Limit Reached]"');
    let deepArray: unknown = [];
    for (let i = 0; i < 31; i++) deepArray = [deepArray];
    expect(formatLogValue(deepArray)).toContain('"[Array Depth Limit Reached]"');
  });

  it("writes an error as name, message and stack with escapes", () => {
    const error = new Error('bad "thing"');
    error.stack = "Error: bad\n    at f (a.js:1:1)";
    expect(formatLogValue(error)).toBe('{\n  "name": "Error",\n  "message": "bad \\"thing\\"",\n  "stack": "Error: bad\\n    at f (a.js:1:1)"\n}');
  });

  it("writes a marker for a value whose formatting throws", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const hostile = Object.defineProperty({}, "x", {
      enumerable: true,
      get() {
        throw new Error("no");
      },
    });
    expect(formatMessage("m", [hostile, 1])).toBe("m [Error Formatting Object] 1");
  });
});

describe("getTime", () => {
  it.each([
    [0, 3_723_004, { hours: 1, minutes: 2, seconds: 3, milliseconds: 4 }],
    [1000, 1000, { hours: 0, minutes: 0, seconds: 0, milliseconds: 0 }],
    [0, 59_999.5, { hours: 0, minutes: 0, seconds: 59, milliseconds: 999.5 }],
  ])("from %d to %d", (start, end, expected) => {
    expect(log.getTime(start, end)).toEqual(expected);
  });
});
