import { describe, expect, it } from "vitest";
import { isThreeNumberVersion, normalizeVersion, normalizeVersionText } from "./versions";

describe("normalizeVersion", () => {
  it.each<[unknown, number[]]>([
    [
      [1, 2, 3],
      [1, 2, 3],
    ],
    ["1.2.3", [1, 2, 3]],
    ["1.21.0-beta", [1, 21, 0]],
    [
      ["1", "20", "0"],
      [1, 20, 0],
    ],
    ["1,2,3", [1, 2, 3]],
    [[], []],
    ["", []],
    [undefined, []],
  ])("%j → %j, never null", (version, expected) => {
    const normalized = normalizeVersion(version);
    expect(normalized).toEqual(expected);
    expect(JSON.stringify(normalized)).not.toContain("null");
  });
});

describe("isThreeNumberVersion", () => {
  it.each<[unknown, boolean]>([
    [[1, 0, 0], true],
    [[0, 0, 0], true],
    ["1.2.0", true],
    [[2], false],
    [[1, 2], false],
    [[1, 2, 3, 4], false],
    ["1.2", false],
    ["", false],
    [[], false],
    [[1, -1, 0], false],
    [[1.5], false],
    [["1", 0], false],
    ["1.0-beta", false],
    [null, false],
    [undefined, false],
  ])("%j → %s", (version, expected) => {
    expect(isThreeNumberVersion(version)).toBe(expected);
  });
});

it("keeps a module version text a text", () => {
  expect(normalizeVersionText("1.8.0-beta")).toBe("1.8.0");
});
