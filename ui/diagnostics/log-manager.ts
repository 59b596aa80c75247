// The page's one log path: a daily UTC file in "logs" of the local application data folder, then
// the host log; error calls also reach the page's crash-report client. Calls never reject.
import { events, fs, hasHostBridge, hostLog, LOG_EVENT, path, type HostLogRecord } from "@/host";
import { crashSdk } from "./crash-sdk";
import { formatMessage } from "./format-log-value";

export type LogLevel = "debug" | "info" | "warn" | "error";

export interface CrashContext {
  extra: Record<string, unknown>;
  tags: Record<string, string>;
}

export type CaptureException = (error: unknown, context: CrashContext) => void | Promise<void>;

const sentryCaptureException: CaptureException = (error, context) => crashSdk().then((sentry) => void sentry.captureException(error, context));

export interface ElapsedTime {
  hours: number;
  minutes: number;
  seconds: number;
  milliseconds: number;
}

export interface LogManagerApi {
  debug(message: string, ...values: unknown[]): Promise<void>;
  info(message: string, ...values: unknown[]): Promise<void>;
  warn(message: string, ...values: unknown[]): Promise<void>;
  error(message: string, ...values: unknown[]): Promise<void>;
  formatMessage(message: string, values?: readonly unknown[]): string;
  getTime(start: number, end: number): ElapsedTime;
  /**
   * Hands `listener` every record the host sends the page (such as its warning that the log folder cannot be
   * used), those that came before the call first; their colour codes removed.
   */
  followHostRecords(listener: (record: HostLogRecord) => void): void;
}

export interface LogManagerDeps {
  captureException?: CaptureException;
}

export const DEDUP_WINDOW = 2000;
const PRUNE_ABOVE = 200;
const LOGS_FOLDER = "logs";
/** Host records kept for a follower that comes later: the host sends the page only its few notices. */
const KEPT_HOST_RECORDS = 50;

const CONSOLE_OF: Record<LogLevel, (...data: unknown[]) => void> = {
  debug: (...data) => console.debug(...data),
  info: (...data) => console.info(...data),
  warn: (...data) => console.warn(...data),
  error: (...data) => console.error(...data),
};

export function getTime(start: number, end: number): ElapsedTime {
  const d = end - start;
  return {
    hours: Math.floor(d / 3_600_000),
    minutes: Math.floor((d % 3_600_000) / 60_000),
    seconds: Math.floor((d % 60_000) / 1_000),
    milliseconds: d % 1_000,
  };
}

/** JSON text of the values; values without one (cycles, big integers) are keyed by their log text. */
function valuesKey(values: readonly unknown[]): string {
  try {
    return JSON.stringify(values);
  } catch {
    return formatMessage("", values);
  }
}

/** The source tag of a message: the text before the first "]" without its "[". */
function errorSource(message: string): string {
  const end = message.indexOf("]");
  return end < 0 ? "unknown" : message.slice(0, end).replace("[", "");
}

function summariseObject(value: object): Record<string, unknown> {
  const summary: Record<string, unknown> = {};
  for (const [name, member] of Object.entries(value)) {
    if (Array.isArray(member)) summary[`${name}_length`] = member.length;
    else if (member === null || typeof member !== "object" || member instanceof Date || member instanceof RegExp) summary[name] = member;
    else summary[`${name}_type`] = "object";
  }
  return summary;
}

/** The crash report's log context: every value but the error objects, numbered from 1. */
function logContext(values: readonly unknown[]): Record<string, unknown> {
  const context: Record<string, unknown> = {};
  values.forEach((value, index) => {
    const number = index + 1;
    try {
      if (typeof value === "object" && value !== null) {
        if (number <= 3) context[`object_${number}`] = summariseObject(value);
      } else {
        context[`value_${number}`] = value;
      }
    } catch (error) {
      context[`error_parsing_object_${number}`] = String(error);
    }
  });
  return context;
}

function stripAnsi(text: string): string {
  // eslint-disable-next-line no-control-regex -- the escape starts a terminal colour code
  return text.replace(/\u001b\[[0-9;]*m/g, "");
}

function echoHostRecord(record: HostLogRecord): void {
  const print = [console.log, console.debug, console.info, console.warn, console.error][record.level - 1] ?? console.log;
  print(record.message);
}

export function createLogManager(deps: LogManagerDeps = {}): LogManagerApi {
  const capture: CaptureException = deps.captureException ?? sentryCaptureException;
  const inProgress = new Set<string>();
  const lastLogs = new Map<string, number>();
  let consoleAttached = false;
  // One chain for every line: the folder lookups before an append are host round trips too, so a line
  // takes its place when it is logged, not when its file is known.
  let lineQueue: Promise<unknown> = Promise.resolve();

  function inOrder<T>(task: () => Promise<T>): Promise<T> {
    const run = lineQueue.then(task);
    lineQueue = run.catch(() => undefined);
    return run;
  }

  // The folder and the day's file are looked up once; the folder is made when an append finds it missing.
  let logsFolder: Promise<string> | null = null;
  const dailyFiles = new Map<string, Promise<string>>();

  function remembered(lookup: () => Promise<string>, forget: () => void): Promise<string> {
    const answer = lookup();
    answer.catch(forget);
    return answer;
  }

  function folderOfLogs(): Promise<string> {
    logsFolder ??= remembered(
      async () => path.join(await path.appLocalDataDir(), LOGS_FOLDER),
      () => (logsFolder = null),
    );
    return logsFolder;
  }

  function dailyFile(day: string): Promise<string> {
    let file = dailyFiles.get(day);
    if (!file) {
      file = remembered(
        async () => path.join(await folderOfLogs(), `${day}.log`),
        () => dailyFiles.delete(day),
      );
      dailyFiles.set(day, file);
    }
    return file;
  }

  async function appendToDailyFile(stamp: string, line: string): Promise<void> {
    const file = await dailyFile(stamp.slice(0, 10));
    const bytes = new TextEncoder().encode(line);
    try {
      await fs.writeFile(file, bytes, { append: true });
    } catch (error) {
      const folder = await folderOfLogs();
      if (await fs.exists(folder)) throw error;
      await fs.mkdir(folder, { recursive: true });
      await fs.writeFile(file, bytes, { append: true });
    }
  }

  function isDuplicate(key: string, now: number): boolean {
    const last = lastLogs.get(key);
    if (last !== undefined && now - last < DEDUP_WINDOW) return true;
    lastLogs.set(key, now);
    if (lastLogs.size > PRUNE_ABOVE) {
      for (const [k, time] of lastLogs) if (time < now - 2 * DEDUP_WINDOW) lastLogs.delete(k);
    }
    return false;
  }

  /** Writes the line to the daily file, then (when `toHost`) to the host log, in the order of the calls. */
  async function writeLogLine(level: LogLevel, message: string, values: readonly unknown[], toHost = false): Promise<boolean> {
    const now = Date.now();
    if (isDuplicate(`${level}-${message}-${valuesKey(values)}`, now)) return false;
    const stamp = new Date(now).toISOString();
    const line = `[${stamp}] [${level.toUpperCase()}] ${formatMessage(message, values)}\n`;
    if (!hasHostBridge()) {
      // Outside the host there is no log folder; the console is the only place the line can go.
      CONSOLE_OF[level](line.trimEnd());
      return false;
    }
    return inOrder(async () => {
      try {
        await appendToDailyFile(stamp, line);
      } catch (error) {
        console.error("[LogManager] Failed to write to log file:", error);
        return false;
      }
      if (toHost) await hostLog(level, formatMessage(message, values)).catch(() => undefined);
      return true;
    });
  }

  const hostRecords: HostLogRecord[] = [];
  const hostFollowers: Array<(record: HostLogRecord) => void> = [];

  function receiveHostRecord(payload: HostLogRecord): void {
    const record = { ...payload, message: stripAnsi(payload.message) };
    echoHostRecord(record);
    if (hostRecords.length < KEPT_HOST_RECORDS) hostRecords.push(record);
    for (const follower of hostFollowers) follower(record);
  }

  function ensureConsoleAttached(): void {
    if (consoleAttached || !hasHostBridge()) return;
    consoleAttached = true;
    events
      .listen<HostLogRecord>(LOG_EVENT, (event) => receiveHostRecord(event.payload))
      .catch((error) => {
        console.error("[LogManager] Failed to attach the host log echo:", error);
      });
  }

  function followHostRecords(listener: (record: HostLogRecord) => void): void {
    ensureConsoleAttached();
    for (const record of hostRecords) listener(record);
    hostFollowers.push(listener);
  }

  async function runExclusive(key: string, action: () => Promise<void>): Promise<void> {
    if (inProgress.has(key)) return;
    inProgress.add(key);
    try {
      await action();
    } finally {
      inProgress.delete(key);
    }
  }

  async function log(level: LogLevel, key: string, message: string, values: readonly unknown[]): Promise<void> {
    try {
      await runExclusive(key, async () => {
        ensureConsoleAttached();
        await writeLogLine(level, message, values, true);
      });
    } catch (error) {
      console.error("[LogManager] Failed to log:", error);
    }
  }

  async function error(message: string, ...values: unknown[]): Promise<void> {
    const reported = values.find((value) => value instanceof Error) ?? new Error(message);
    const others = values.filter((value) => !(value instanceof Error));
    const captureFailed = async (failure: unknown) => {
      console.error("[LogManager] Failed to send error to Sentry:", failure);
      await writeLogLine("error", "[LogManager] Failed to send error to Sentry", [failure]);
    };
    try {
      const sent = capture(reported, {
        extra: { logMessage: message, logContext: logContext(others) },
        tags: { errorType: (reported as Error).name, errorSource: errorSource(message) },
      });
      sent?.catch(captureFailed);
    } catch (failure) {
      await captureFailed(failure);
    }
    await log("error", `error-${message}`, message, values);
  }

  return {
    debug: (message, ...values) => log("debug", `debug-${message}-${valuesKey(values)}`, message, values),
    info: (message, ...values) => log("info", `info-${message}`, message, values),
    warn: (message, ...values) => log("warn", `warn-${message}`, message, values),
    error,
    formatMessage,
    getTime,
    followHostRecords,
  };
}

/** The page's log manager. */
export const LogManager: LogManagerApi = createLogManager();
