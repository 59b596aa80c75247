// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useVersionText, type VersionText } from "./use-version-text";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let field: VersionText;
let stored: unknown;
let format: number;
const storedVersions: (number[] | string)[] = [];

function Field({ version, formatVersion }: { version: unknown; formatVersion: number }) {
  // eslint-disable-next-line react-hooks/globals -- the probe hands the hook's value to the test
  field = useVersionText(
    version,
    (next) => {
      storedVersions.push(next);
      stored = next;
    },
    { formatVersion, member: "version" },
  );
  return null;
}

const render = () => act(() => root.render(<Field version={stored} formatVersion={format} />));
const type = (text: string) => {
  act(() => field.change(text));
  render();
};

beforeEach(() => {
  root = createRoot(document.createElement("div"));
  stored = [1, 0, 0];
  format = 2;
  storedVersions.length = 0;
  render();
});
afterEach(() => act(() => root.unmount()));

describe("a version field", () => {
  it("stores what every text stands for, so the field always shows what is stored", () => {
    expect(field.text).toBe("1.0.0");
    for (const [typed, storedAs, valid] of [
      ["1,2,3", [1, 2, 3], true],
      ["1.2", [1, 2], false],
      ["1.2.", "1.2.", false],
      ["1.2.3x", "1.2.3x", false],
      ["", "", false],
      ["2", [2], false],
      ["4.0.0", [4, 0, 0], true],
    ] as const) {
      type(typed);
      expect(stored, typed).toEqual(storedAs);
      expect(field, typed).toMatchObject({ text: typed, valid });
    }
  });

  it("keeps the typed form of a stored version and follows a version replaced elsewhere", () => {
    type("01.2");
    expect(field.text).toBe("01.2");
    type("1.x");
    stored = [2, 5, 0];
    render();
    expect(field).toMatchObject({ text: "2.5.0", valid: true });
  });

  it("shows a text version as stored, takes it as valid where its format does, and a format-3 field stores texts", () => {
    for (const [formatVersion, held, valid] of [
      [2, "2.0.0-alpha", true],
      [3, "2.0.0-alpha", true],
      [3, "1.0.0", true],
      [3, "1.0", false],
    ] as const) {
      format = formatVersion;
      stored = held;
      render();
      expect(field, `${held} in format ${formatVersion}`).toMatchObject({ text: held, valid });
    }
    format = 3;
    stored = "1.0.0";
    render();
    type("1.0.1");
    expect(stored).toBe("1.0.1");
    type("2.0.0-beta.1");
    expect(field).toMatchObject({ text: "2.0.0-beta.1", valid: true });
    expect(storedVersions).toEqual(["1.0.1", "2.0.0-beta.1"]);
  });
});
