import { describe, expect, it } from "vitest";
import { formatVersion, isThreePartVersion, parseVersionText } from "./version-text";

describe("version fields", () => {
  it.each([
    ["1.2.3", [1, 2, 3]],
    ["1", [1]],
    [" 1.21.50 ", [1, 21, 50]],
    ["01.002", [1, 2]],
    ["1.2.", null],
    ["1.x", null],
    ["1.2a", null],
    ["", null],
    ["   ", null],
    ["1,2,3", [1, 2, 3]],
    [" 1, 21 ,50", null],
    ["1.2,3", [1, 2, 3]],
    ["-1.2", null],
    ["+1.2", null],
    ["1..2", null],
    [".1", null],
    ["1.2e3", null],
    ["99999999999999999999.1", null],
  ])("reads %j as %j", (text, expected) => {
    expect(parseVersionText(text)).toEqual(expected);
  });

  it.each([
    [[1, 0, 0], "1.0.0"],
    [[1, 21, 50], "1.21.50"],
    [[], ""],
    ["1.2.3", "1.2.3"],
    ["v1, 2", "v1, 2"],
    ["", ""],
    [undefined, ""],
    [null, ""],
  ])("shows %j as %j", (version, expected) => {
    expect(formatVersion(version)).toBe(expected);
  });

  it.each([
    ["1.20", false],
    ["1.20.0", true],
    ["1.20.0.1", false],
    ["1.20.x", false],
  ])("takes %j as a game version: %s", (text, expected) => {
    expect(isThreePartVersion(text)).toBe(expected);
  });
});
