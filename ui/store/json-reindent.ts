// The indented text of a record made from its compact JSON bytes, so that a record written both ways is walked
// once. Compact JSON holds no white space outside strings, and JSON.stringify's indentation follows from the
// brackets, commas and colons alone: after an opening bracket a line break and one level more (an empty `{}` or
// `[]` stays as it is), after a comma a line break at the level, before a closing bracket a line break and one
// level less, and a space after each colon. Strings are copied as they stand, their escapes included.
import { joined, nextTask, SLICE_MS, type Pause } from "./json-in-slices";

const QUOTE = 0x22;
const BACKSLASH = 0x5c;
const COMMA = 0x2c;
const COLON = 0x3a;
const OPEN_OBJECT = 0x7b;
const CLOSE_OBJECT = 0x7d;
const OPEN_ARRAY = 0x5b;
const CLOSE_ARRAY = 0x5d;
const LINE_FEED = 0x0a;
const SPACE = 0x20;

/** Input bytes between two looks at the clock. */
const BYTES_PER_LOOK = 1 << 16;

/** Runs of string bytes shorter than this are copied byte by byte; longer ones in one copy. */
const SHORT_RUN = 24;

/** The end of the string whose opening quote is at `start`: the index of its closing quote. */
function stringEnd(bytes: Uint8Array, start: number): number {
  for (let at = bytes.indexOf(QUOTE, start + 1); ; at = bytes.indexOf(QUOTE, at + 1)) {
    if (at < 0) throw new SyntaxError("Unterminated string in JSON");
    let backslashes = 0;
    while (bytes[at - 1 - backslashes] === BACKSLASH) backslashes++;
    if (backslashes % 2 === 0) return at;
  }
}

/** A reindentation under way: the input read so far, the output written so far. */
interface Reindenting {
  readonly input: Uint8Array;
  readonly spaces: number;
  readonly full: Uint8Array[]; // output buffers already filled
  out: Uint8Array;
  at: number;
  depth: number;
  next: number;
}

/** A new output buffer of room for at least `count` bytes; the one before is kept as far as it was written. */
function moreRoom(state: Reindenting, out: Uint8Array, at: number, count: number): Uint8Array {
  state.full.push(out.subarray(0, at));
  return new Uint8Array(Math.max(count, state.input.length + 1024));
}

/**
 * Reindents the input up to about `end` (a string is written whole). The state is read into locals and written
 * back once: this loop runs for every byte of tens of megabytes.
 */
function reindentUntil(state: Reindenting, end: number): void {
  const { input, spaces } = state;
  let { out, at, depth, next: i } = state;
  const stop = Math.min(end, input.length);
  while (i < stop) {
    const byte = input[i];
    if (byte === QUOTE) {
      const close = stringEnd(input, i) + 1;
      const length = close - i;
      if (at + length > out.length) [out, at] = [moreRoom(state, out, at, length), 0];
      if (length < SHORT_RUN) {
        while (i < close) out[at++] = input[i++];
      } else {
        out.set(input.subarray(i, close), at);
        at += length;
        i = close;
      }
      continue;
    }
    // The most one byte outside strings writes: a bracket, a line break and the next level's indentation.
    if (at + 3 + (depth + 1) * spaces > out.length) [out, at] = [moreRoom(state, out, at, 3 + (depth + 1) * spaces), 0];
    i++;
    if (byte === COLON) {
      out[at++] = COLON;
      out[at++] = SPACE;
      continue;
    }
    if (byte === OPEN_OBJECT || byte === OPEN_ARRAY) {
      out[at++] = byte;
      // `}` and `]` follow their opening brackets by two code points.
      if (input[i] === byte + 2) {
        out[at++] = byte + 2;
        i++;
        continue;
      }
      depth++;
    } else if (byte === CLOSE_OBJECT || byte === CLOSE_ARRAY) {
      depth--;
    } else if (byte !== COMMA) {
      out[at++] = byte;
      continue;
    }
    if (byte === COMMA) out[at++] = COMMA;
    out[at++] = LINE_FEED;
    out.fill(SPACE, at, at + depth * spaces);
    at += depth * spaces;
    if (byte === CLOSE_OBJECT || byte === CLOSE_ARRAY) out[at++] = byte;
  }
  Object.assign(state, { out, at, depth, next: i });
}

function startReindenting(compact: Uint8Array, spaces: number): Reindenting {
  // Room for the usual growth, so that most texts are written into one buffer and need no joining.
  return { input: compact, spaces, full: [], out: new Uint8Array(compact.length * 3 + 1024), at: 0, depth: 0, next: 0 };
}

function written(state: Reindenting): Uint8Array {
  const last = state.out.subarray(0, state.at);
  return state.full.length === 0 ? last : joined([...state.full, last]);
}

/** The UTF-8 bytes of `JSON.stringify(value, replacer, spaces)` from those of `JSON.stringify(value, replacer)`. */
export function reindent(compact: Uint8Array, spaces: number): Uint8Array {
  const state = startReindenting(compact, spaces);
  reindentUntil(state, compact.length);
  return written(state);
}

/** As `reindent`, pausing between slices of work. */
export async function reindentInSlices(compact: Uint8Array, spaces: number, pause: Pause = nextTask): Promise<Uint8Array> {
  const state = startReindenting(compact, spaces);
  let deadline = performance.now() + SLICE_MS;
  while (state.next < compact.length) {
    if (performance.now() > deadline) {
      await pause();
      deadline = performance.now() + SLICE_MS;
    }
    reindentUntil(state, state.next + BYTES_PER_LOOK);
  }
  return written(state);
}
