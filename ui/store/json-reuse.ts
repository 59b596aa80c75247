// Compact JSON that reuses the bytes of objects of the walk just before. A save writes the project into
// "session.json" and then into "project.json": the second walk takes the first one's bytes for every object
// that is still the same, so the project is walked once. Only the walk just before is kept, and only until the
// next walk takes from it: an object changed in place later is never written with old bytes.
import { isLeftOut, joined, nextTask, prepared, preparedJsonInSlices, primitiveText, type Pause, type Replacer } from "./json-in-slices";

export interface ReusingJson {
  /**
   * The UTF-8 bytes of `JSON.stringify(value, replacer)`. The objects of the first `levels` levels (not arrays)
   * are written member by member, the same way JSON.stringify writes them; the objects below them are walked
   * in slices, or taken from the walk before when `reuse` and it wrote the same object. This walk's bytes are
   * kept for the next one; a reusing walk keeps none.
   */
  compact(value: unknown, levels: number, reuse: boolean): Promise<Uint8Array>;
}

type Kept = WeakMap<object, Uint8Array>;

/** A writer for one replacer, which must give the same value for the same member every time. */
export function reusingJson(replacer: Replacer, pause: Pause = nextTask): ReusingJson {
  // The bytes of the last walk that kept its own, until a reusing walk takes them. Walks may overlap (saves
  // of the two files run in their own queues), so each keeps its own maps and swaps this one at its start.
  let lastWalk: Kept | null = null;
  const encoder = new TextEncoder();

  const wholeBytes = async (object: object, from: Kept | null, into: Kept | null): Promise<Uint8Array> => {
    const known = from?.get(object);
    if (known) return known;
    const bytes = await preparedJsonInSlices(object, replacer, pause);
    into?.set(object, bytes);
    return bytes;
  };

  /** Adds the bytes of a value that `toJSON` and the replacer have been applied to. */
  const write = async (value: unknown, levels: number, parts: Uint8Array[], from: Kept | null, into: Kept | null): Promise<void> => {
    const text = primitiveText(value);
    if (text !== undefined) {
      parts.push(encoder.encode(text));
      return;
    }
    const object = value as object;
    if (levels === 0 || Array.isArray(object)) {
      parts.push(await wholeBytes(object, from, into));
      return;
    }
    const holder = object as Record<string, unknown>;
    let separator = "{";
    for (const key of Object.keys(holder)) {
      const member = prepared(holder, key, holder[key], replacer);
      if (isLeftOut(member)) continue;
      parts.push(encoder.encode(`${separator}${JSON.stringify(key)}:`));
      separator = ",";
      await write(member, levels - 1, parts, from, into);
    }
    parts.push(encoder.encode(separator === "{" ? "{}" : "}"));
  };

  return {
    async compact(value, levels, reuse) {
      const root = prepared({ "": value }, "", value, replacer);
      if (isLeftOut(root)) throw new TypeError("Nothing to write: the value has no JSON form");
      const from = reuse ? lastWalk : null;
      const into: Kept | null = reuse ? null : new WeakMap();
      lastWalk = null;
      const parts: Uint8Array[] = [];
      await write(root, levels, parts, from, into);
      if (into) lastWalk = into;
      return parts.length === 1 ? parts[0] : joined(parts);
    },
  };
}
