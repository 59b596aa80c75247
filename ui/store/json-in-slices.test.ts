// The sliced JSON must be the text JSON.stringify gives, byte for byte: every saved project loads as before.
import { describe, expect, it } from "vitest";
import { jsonInSlices } from "./json-in-slices";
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
  ["a large record", recordWithTexts(3, 2_000)],
];

describe("JSON in slices", () => {
  it.each(CASES)("writes %s as JSON.stringify does, compact and indented", async (_name, value) => {
    const sameBytes = (bytes: Uint8Array, expected: string) => Buffer.from(bytes).equals(Buffer.from(expected, "utf8"));
    expect(sameBytes(await toCompactJsonInSlices(value), toCompactJson(value))).toBe(true);
    expect(sameBytes(await toIndentedJsonInSlices(value), JSON.stringify(value, fileReplacer, 4))).toBe(true);
  });

  it("gives the page back between slices of a large record, and the text stays whole", async () => {
    const value = recordWithTexts(12, 13_118);
    const started = performance.now();
    const atOnce = JSON.stringify(value, null, 4);
    const atOnceMs = performance.now() - started;
    // The work between two pauses: each stretch holds the page, a frame waits for it.
    const stretches: number[] = [];
    let resumed = performance.now();
    const written = await jsonInSlices(value, keep, "    ", () => {
      stretches.push(performance.now() - resumed);
      return new Promise((resolve) => setTimeout(resolve, 0)).then(() => void (resumed = performance.now()));
    });
    stretches.push(performance.now() - resumed);
    expect(text(written)).toBe(atOnce);
    expect(stretches.length).toBeGreaterThan(3);
    expect(stretches.sort((a, b) => a - b)[Math.floor(stretches.length / 2)]).toBeLessThan(atOnceMs / 3);
  });

  it("refuses a circular record and a BigInt as JSON.stringify does", async () => {
    const circular: Record<string, unknown> = { a: [1] };
    (circular.a as unknown[]).push(circular);
    await expect(jsonInSlices(circular, keep)).rejects.toThrow(TypeError);
    await expect(jsonInSlices({ n: 1n }, keep)).rejects.toThrow(TypeError);
    // The same object twice, not inside itself, is no circle.
    const shared = { x: 1 };
    expect(text(await jsonInSlices({ a: shared, b: [shared] }, keep))).toBe('{"a":{"x":1},"b":[{"x":1}]}');
  });
});
