// Compact JSON that reuses the bytes of objects written before. The store never changes its records in place
// (every change sets new objects), so an object written once has the same bytes as long as it lives: the project
// written into "session.json" and then into "project.json" is walked once, and a save after an edit walks again
// only the members the edit replaced.
import { isLeftOut, joined, nextTask, prepared, preparedJsonInSlices, primitiveText, type Pause, type Replacer } from "./json-in-slices";

export interface ReusingJson {
  /**
   * The UTF-8 bytes of `JSON.stringify(value, replacer)`. The objects of the first `levels` levels (not arrays)
   * are written member by member, the same way JSON.stringify writes them; the objects below them are walked
   * in slices once and their bytes kept for as long as they live.
   */
  compact(value: unknown, levels: number): Promise<Uint8Array>;
}

/** A writer for one replacer, which must give the same value for the same member every time. */
export function reusingJson(replacer: Replacer, pause: Pause = nextTask): ReusingJson {
  const written = new WeakMap<object, Uint8Array>();
  const encoder = new TextEncoder();

  const wholeBytes = async (object: object): Promise<Uint8Array> => {
    const known = written.get(object);
    if (known) return known;
    const bytes = await preparedJsonInSlices(object, replacer, pause);
    written.set(object, bytes);
    return bytes;
  };

  /** Adds the bytes of a value that `toJSON` and the replacer have been applied to. */
  const write = async (value: unknown, levels: number, into: Uint8Array[]): Promise<void> => {
    const text = primitiveText(value);
    if (text !== undefined) {
      into.push(encoder.encode(text));
      return;
    }
    const object = value as object;
    if (levels === 0 || Array.isArray(object)) {
      into.push(await wholeBytes(object));
      return;
    }
    const holder = object as Record<string, unknown>;
    let separator = "{";
    for (const key of Object.keys(holder)) {
      const member = prepared(holder, key, holder[key], replacer);
      if (isLeftOut(member)) continue;
      into.push(encoder.encode(`${separator}${JSON.stringify(key)}:`));
      separator = ",";
      await write(member, levels - 1, into);
    }
    into.push(encoder.encode(separator === "{" ? "{}" : "}"));
  };

  return {
    async compact(value, levels) {
      const root = prepared({ "": value }, "", value, replacer);
      if (isLeftOut(root)) throw new TypeError("Nothing to write: the value has no JSON form");
      const parts: Uint8Array[] = [];
      await write(root, levels, parts);
      return parts.length === 1 ? parts[0] : joined(parts);
    },
  };
}
