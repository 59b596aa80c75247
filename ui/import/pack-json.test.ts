import { describe, expect, it } from "vitest";
import { parsePackJson } from "./pack-json";

describe("parsePackJson", () => {
  it.each<[string, string, unknown]>([
    ["line comments", '{\n  // the header\n  "a": 1 // one\n}', { a: 1 }],
    ["block comments", '/* made by hand */ { "a": /* inline */ [1, 2] }', { a: [1, 2] }],
    ["comment markers inside strings", '{ "url": "http://x/*y*/", "b": "say \\"//\\" here" }', { url: "http://x/*y*/", b: 'say "//" here' }],
    ["a byte-order mark", '\uFEFF{ "a": true }', { a: true }],
    ["a comment at the very end", '{ "a": 1 } // end', { a: 1 }],
  ])("reads %s", (_, text, expected) => {
    expect(parsePackJson(text)).toEqual(expected);
  });

  it.each([
    ["an unterminated comment", '{ "a": 1 } /* open'],
    ["text that is not JSON", "not json"],
    ["a slash alone", '{ "a": 1 / 2 }'],
  ])("refuses %s", (_, text) => {
    expect(() => parsePackJson(text)).toThrow(SyntaxError);
  });
});
