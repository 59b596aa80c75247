// The sliced JSON must be the text JSON.stringify gives, byte for byte: every saved project loads as before.
import { describe, expect, it, vi } from "vitest";
import { jsonInSlices } from "./json-in-slices";
import { reindentInSlices } from "./json-reindent";
import { fileReplacer, toCompactJson, toCompactJsonInSlices, toIndentedJsonInSlices } from "./serialize";

const keep = (_key: string, value: unknown) => value;
const text = (bytes: Uint8Array) => new TextDecoder().decode(bytes);
const keptArchive = { archivePath: "Projects/p/parts/rp.zip", entriesBelow: "rp/", leftOut: ["a"] };

/** A record with the texts of a large resource pack: `languages` of `lines` translations. */
function recordWithTexts(languages: number, lines: number) {
  return {
    uuid: "p",
    texts: Array.from({ length: languages }, (_, language) => ({
      packTextLanguage: `lang_${language}`,
      packName: "Pack",
      packDescription: 'Ünïcödé \u2028 "quoted" \\ tab\t',
      translations: Array.from({ length: lines }, (_, line) => ({ key: `item.bench_${line}.name`, value: `Line ${line} of ${language} — ✓` })),
    })),
  };
}

const CASES: [string, unknown][] = [
  ["primitives", { s: 'a"b\\c\n\u0000\ud800', n: 1.5, neg: -0, big: 1e21, small: 5e-7, t: true, f: false, z: null }],
  ["left out in objects, null in arrays", { u: undefined, fn: () => 1, sym: Symbol("s"), list: [undefined, () => 1, Symbol("s"), NaN, Infinity] }],
  ["empty levels", { o: {}, a: [], nested: [[], [{}], { x: [] }], onlyLeftOut: { u: undefined } }],
  ["toJSON and boxed values", { date: new Date(Date.UTC(2026, 11, 18)), num: Object(3), str: Object("s"), bool: Object(false), own: { toJSON: (key: string) => `at ${key}` } }],
  [
    "in-memory files and kept archives",
    {
      file: new Blob(["x"]),
      arts: { keyArt: { file: new Uint8Array([1, 2]), path: "a.png" } },
      rp: { file: keptArchive },
      buffer: new ArrayBuffer(4),
      marketingArts: [{ file: new Blob(["y"]), path: "m.png" }, { file: keptArchive }],
    },
  ],
  ["keys in insertion order, integer keys first", { b: 1, a: 2, 10: "ten", 2: "two", "": "empty key" }],
  ["a top-level array", [1, "two", { three: [3] }]],
  ["arrays in arrays, deep", { a: [[[1, [2, [{ b: [3, [], {}] }]]]], "\n in a string", "\u2028"] }],
  [
    "strings and keys holding JSON's punctuation and escapes",
    {
      '{"k":[1,2]}': 'a,b:c{d}[e]"f"',
      "ends in a backslash\\": "\\",
      "escaped quote then brace": '\\"}',
      brackets: ["[", "]", "{}", "[]", ":", ",", '"'],
      unicode: { ключ: "значение, 値: ✓ 🎨", "\u007f\u0080": "\ud83c\udfa8" },
      empties: [{ "": [] }, [{}], { "[]": {} }, ""],
    },
  ],
  // Its indented text is many times its compact one: the output outgrows its first buffer.
  [
    "nesting 80 levels deep",
    { deep: Array.from({ length: 80 }).reduce<unknown>((inner, _, level) => (level % 2 ? [inner, level] : { [`level ${level}`]: inner, n: level }), "core") },
  ],
  ["a large record", recordWithTexts(3, 2_000)],
];

describe("JSON in slices", () => {
  it.each(CASES)("writes %s as JSON.stringify does, compact and indented", async (_name, value) => {
    const sameBytes = (bytes: Uint8Array, expected: string) => Buffer.from(bytes).equals(Buffer.from(expected, "utf8"));
    expect(sameBytes(await toCompactJsonInSlices(value), toCompactJson(value))).toBe(true);
    expect(sameBytes(await toIndentedJsonInSlices(value), JSON.stringify(value, fileReplacer, 4))).toBe(true);
  });

  it("gives the page back between slices of a large record, and the text stays whole", async () => {
    const value = recordWithTexts(24, 13_118);
    const started = performance.now();
    const atOnce = JSON.stringify(value);
    const atOnceMs = performance.now() - started;
    // The work between two pauses: each stretch holds the page, a frame waits for it.
    const stretches: number[] = [];
    let resumed = performance.now();
    const written = await jsonInSlices(value, keep, () => {
      stretches.push(performance.now() - resumed);
      return new Promise((resolve) => setTimeout(resolve, 0)).then(() => void (resumed = performance.now()));
    });
    stretches.push(performance.now() - resumed);
    expect(text(written)).toBe(atOnce);
    expect(stretches.length).toBeGreaterThan(3);
    expect(stretches.sort((a, b) => a - b)[Math.floor(stretches.length / 2)]).toBeLessThan(atOnceMs / 3);
  });

  it("indents compact bytes in slices between pauses, the text as JSON.stringify indents it", async () => {
    const value = recordWithTexts(12, 13_118);
    const compact = new TextEncoder().encode(JSON.stringify(value));
    let pauses = 0;
    const indented = await reindentInSlices(compact, 4, () => {
      pauses++;
      return new Promise((resolve) => setTimeout(resolve, 0));
    });
    expect(text(indented)).toBe(JSON.stringify(value, null, 4));
    expect(pauses).toBeGreaterThan(0);
  });

  it("indents on the page where the worker cannot run", async () => {
    const value = { project: { texts: [{ "a{b": "c,d" }], list: [] } };
    class FailingWorker extends EventTarget {
      onerror: ((event: { message: string; preventDefault(): void }) => void) | null = null;
      postMessage() {
        setTimeout(() => this.onerror?.({ message: "could not load", preventDefault: () => undefined }), 0);
      }
      terminate() {}
    }
    vi.stubGlobal("Worker", FailingWorker);
    try {
      expect(text(await toIndentedJsonInSlices(value))).toBe(JSON.stringify(value, fileReplacer, "    "));
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it("walks a project written into both files once, and writes every object replaced since anew", async () => {
    let reads = 0;
    const resourcePack = { texts: [{ packTextLanguage: "en_US", translations: [{ key: "a", value: "b" }] }] };
    Object.defineProperty(resourcePack, "counted", { enumerable: true, get: () => (reads++, "read") });
    const project = { uuid: "p", dateUpdated: 1, name: "Old", addonPack: { resourcePack, file: new Blob(["x"]) } };
    const session = { uuid: "s", app_data_path: "/data", project };
    const saved = { ...project, dateUpdated: 2 };
    const expected = [JSON.stringify(session, fileReplacer, "    "), toCompactJson(saved)];
    reads = 0;
    expect([text(await toIndentedJsonInSlices(session)), text(await toCompactJsonInSlices(saved))]).toEqual(expected);
    expect(reads).toBe(1);
    // A replaced member and a replaced object deep below a kept one are written with what they hold now.
    const renamed = { ...saved, name: "New", addonPack: { ...saved.addonPack, file: { archivePath: "a.zip", entriesBelow: "", leftOut: [] } } };
    expect(text(await toCompactJsonInSlices(renamed))).toBe(toCompactJson(renamed));
    const retold = { ...renamed, addonPack: { ...renamed.addonPack, resourcePack: { texts: [{ packTextLanguage: "en_US", translations: [{ key: "a", value: "c" }] }] } } };
    expect(text(await toIndentedJsonInSlices({ ...session, project: retold }))).toBe(JSON.stringify({ ...session, project: retold }, fileReplacer, "    "));
  });

  it("takes bytes only from the session file's walk just before, so an object changed in place is written as it is now", async () => {
    const pack = { texts: [{ packTextLanguage: "en_US", translations: [{ key: "a", value: "b" }] }] };
    const project = { uuid: "p", addonPack: { resourcePack: pack } };
    const session = { uuid: "s", project };
    await toIndentedJsonInSlices(session);
    await toCompactJsonInSlices(project);
    pack.texts[0].translations[0].value = "changed in place";
    expect(text(await toCompactJsonInSlices(project))).toBe(toCompactJson(project));
    // A session walk keeps nothing of an earlier one either.
    pack.texts[0].translations[0].value = "again";
    expect(text(await toIndentedJsonInSlices(session))).toBe(JSON.stringify(session, fileReplacer, "    "));
  });

  it("refuses a circular record and a BigInt as JSON.stringify does", async () => {
    const circular: Record<string, unknown> = { a: [1] };
    (circular.a as unknown[]).push(circular);
    await expect(jsonInSlices(circular, keep)).rejects.toThrow(TypeError);
    await expect(jsonInSlices({ n: 1n }, keep)).rejects.toThrow(TypeError);
    // Also where the record is written member by member, and its members reused.
    const session = { project: { pack: circular } };
    await expect(toIndentedJsonInSlices(session)).rejects.toThrow(TypeError);
    await expect(toCompactJsonInSlices({ self: session, n: 1n })).rejects.toThrow(TypeError);
    // The same object twice, not inside itself, is no circle.
    const shared = { x: 1 };
    expect(text(await jsonInSlices({ a: shared, b: [shared] }, keep))).toBe('{"a":{"x":1},"b":[{"x":1}]}');
  });
});
