import { describe, expect, it } from "vitest";
import { isPackagedVersion, isThreeNumberVersion, normalizeVersion, writtenVersion, type VersionMember } from "./versions";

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

describe("versions in a manifest of a format", () => {
  // version, format, member: whether it packages, and what is written.
  it.each<[unknown, unknown, VersionMember, boolean, unknown]>([
    ["1.0.0", 3, "version", true, "1.0.0"],
    ["2.0.0-alpha", 3, "version", true, "2.0.0-alpha"],
    ["2.0.0-alpha.1+build.5", 3, "module", true, "2.0.0-alpha.1+build.5"],
    ["1.21.70", 3, "min_engine_version", true, "1.21.70"],
    ["1.21.70", 3, "base_game_version", true, "1.21.70"],
    [[1, 21, 70], 3, "min_engine_version", true, [1, 21, 70]],
    ["2.0.0-alpha", 2, "version", true, "2.0.0-alpha"],
    ["1.0.0", 2, "module", true, "1.0.0"],
    ["1.21.70", 2, "min_engine_version", true, [1, 21, 70]],
    ["1.21.0-beta", 2, "min_engine_version", false, [1, 21, 0]],
    ["1.21.50", undefined, "base_game_version", true, [1, 21, 50]],
    [[1, 0, 0], 2, "version", true, [1, 0, 0]],
    ["1.0", 3, "version", false, [1, 0]],
    ["01.0.0", 3, "version", true, [1, 0, 0]],
    ["1.0.0-", 3, "version", false, [1, 0, 0]],
    ["v1.0.0", 3, "version", false, [1, 0, 0]],
    [[], 3, "version", false, []],
  ])("%j in format %j as %s: packages %s, written %j", (version, format, member, packages, written) => {
    expect(isPackagedVersion(version, format, member)).toBe(packages);
    expect(writtenVersion(version, format, member)).toEqual(written);
  });
});
