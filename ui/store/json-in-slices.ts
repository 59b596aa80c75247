// The compact JSON of a large record, as UTF-8, made a slice at a time, so that the page goes on drawing while
// a project of tens of megabytes is saved. The bytes are those of the text `JSON.stringify` gives with the same
// replacer: the walk applies `toJSON`, the replacer and the unwrapping of boxed values in the same order, leaves
// out the same members and writes the same separators.

export type Replacer = (key: string, value: unknown) => unknown;

/** Gives the page's thread back to it for a moment: its frames and events run before the walk goes on. */
export type Pause = () => Promise<void>;

/**
 * Work between pauses: a frame is held at most this long, and the page's own frames (costly where the
 * web view renders in software) do not take most of the save's time.
 */
export const SLICE_MS = 40;

/** Steps between two looks at the clock. */
const STEPS_PER_LOOK = 512;

/** The time one batch of an array's items should take, and the most items in one. */
const BATCH_MS = 4;
const MAX_BATCH = 1 << 16;

export function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => {
      channel.port1.close();
      resolve();
    };
    channel.port2.postMessage(null);
  });
}

interface Level {
  value: object;
  keys: string[] | null; // null for an array
  next: number;
  written: number;
  batch: number; // the items of an array written at once; 0 when they are walked
}

/** The value JSON.stringify writes for a member: after `toJSON`, the replacer and unboxing. */
export function prepared(holder: unknown, key: string, raw: unknown, replacer: Replacer): unknown {
  let value = raw;
  if ((typeof value === "object" && value !== null) || typeof value === "bigint") {
    const toJSON = (value as { toJSON?: unknown }).toJSON;
    if (typeof toJSON === "function") value = toJSON.call(value, key);
  }
  value = replacer.call(holder, key, value);
  if (value instanceof Number) return Number(value);
  if (value instanceof String) return String(value);
  if (value instanceof Boolean) return value.valueOf();
  return value;
}

/** A value written as it stands, or undefined for an object (opened as a level) or a value left out. */
export function primitiveText(value: unknown): string | undefined {
  if (value === null) return "null";
  switch (typeof value) {
    case "string":
      return JSON.stringify(value);
    case "number":
      return Number.isFinite(value) ? String(value) : "null";
    case "boolean":
      return value ? "true" : "false";
    case "bigint":
      // As JSON.stringify does.
      throw new TypeError("Do not know how to serialize a BigInt");
    default:
      return undefined;
  }
}

export const isLeftOut = (value: unknown) => value === undefined || typeof value === "function" || typeof value === "symbol";

export function joined(parts: Uint8Array[]): Uint8Array {
  const whole = new Uint8Array(parts.reduce((size, part) => size + part.length, 0));
  let at = 0;
  for (const part of parts) {
    whole.set(part, at);
    at += part.length;
  }
  return whole;
}

/**
 * The UTF-8 bytes of `JSON.stringify(value, replacer)`, pausing between slices of work. The record
 * must not change while it is written (the store replaces its records rather than changing them).
 */
export function jsonInSlices(value: unknown, replacer: Replacer, pause: Pause = nextTask): Promise<Uint8Array> {
  return preparedJsonInSlices(prepared({ "": value }, "", value, replacer), replacer, pause);
}

/** As `jsonInSlices`, of a value that `toJSON` and the replacer have already been applied to. */
export async function preparedJsonInSlices(value: unknown, replacer: Replacer, pause: Pause = nextTask): Promise<Uint8Array> {
  // Each slice is joined and encoded by itself: one join or encoding of the whole text would hold the page again.
  const encoder = new TextEncoder();
  const slices: Uint8Array[] = [];
  const pieces: string[] = [];
  const endSlice = () => {
    slices.push(encoder.encode(pieces.join("")));
    pieces.length = 0;
  };
  const levels: Level[] = [];
  const open = new Set<object>();

  /** Writes a member's value, or opens it as a level; false when the value is left out. */
  const write = (member: unknown): boolean => {
    const text = primitiveText(member);
    if (text !== undefined) {
      pieces.push(text);
      return true;
    }
    if (isLeftOut(member)) return false;
    const object = member as object;
    if (open.has(object)) throw new TypeError("Converting circular structure to JSON");
    const isArray = Array.isArray(object);
    pieces.push(isArray ? "[" : "{");
    open.add(object);
    levels.push({ value: object, keys: isArray ? null : Object.keys(object), next: 0, written: 0, batch: 1 });
    return true;
  };

  const close = (level: Level) => {
    pieces.push(level.keys ? "}" : "]");
    open.delete(level.value);
    levels.pop();
  };

  const startMember = (level: Level) => {
    if (level.written++ > 0) pieces.push(",");
  };

  /**
   * The next items of an array, written by JSON.stringify itself, which is many times quicker than the walk: as
   * many as take a few milliseconds.
   */
  const writeBatch = (level: Level, items: unknown[]) => {
    const count = Math.min(level.batch, items.length - level.next);
    const started = performance.now();
    const text = JSON.stringify(items.slice(level.next, level.next + count), replacer);
    const took = performance.now() - started;
    // Items too large to write at once are walked one by one from here on, their own arrays in batches.
    if (took < BATCH_MS / 2) level.batch = Math.min(level.batch * 2, MAX_BATCH);
    else if (took > BATCH_MS * 2) level.batch = Math.floor(level.batch / 2);
    if (level.written > 0) pieces.push(",");
    pieces.push(text.slice(1, -1));
    level.next += count;
    level.written += count;
  };

  if (!write(value)) throw new TypeError("Nothing to write: the value has no JSON form");
  let deadline = performance.now() + SLICE_MS;
  for (let steps = 0; levels.length > 0; steps++) {
    // A step of an array writes a batch of its items: the clock is read after each.
    const top = levels[levels.length - 1];
    if ((top.keys === null || steps % STEPS_PER_LOOK === 0) && performance.now() > deadline) {
      endSlice();
      await pause();
      deadline = performance.now() + SLICE_MS;
    }
    const level = levels[levels.length - 1];
    const holder = level.value as Record<string, unknown>;
    if (level.keys === null) {
      const items = level.value as unknown[];
      if (level.next >= items.length) {
        close(level);
        continue;
      }
      if (level.batch > 0) {
        writeBatch(level, items);
        continue;
      }
      const index = level.next++;
      startMember(level);
      if (!write(prepared(holder, String(index), items[index], replacer))) pieces.push("null");
      continue;
    }
    if (level.next >= level.keys.length) {
      close(level);
      continue;
    }
    const key = level.keys[level.next++];
    const member = prepared(holder, key, holder[key], replacer);
    if (isLeftOut(member)) continue;
    startMember(level);
    pieces.push(JSON.stringify(key), ":");
    write(member);
  }
  endSlice();
  return joined(slices);
}
