// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useVersionText, type VersionText } from "./use-version-text";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let field: VersionText;
let stored: unknown;
const storedVersions: number[][] = [];

function Field({ version }: { version: unknown }) {
  field = useVersionText(version, (next) => {
    storedVersions.push(next);
    stored = next;
  });
  return null;
}

const render = () => act(() => root.render(<Field version={stored} />));
const type = (text: string) => {
  act(() => field.change(text));
  render();
};

beforeEach(() => {
  root = createRoot(document.createElement("div"));
  stored = [1, 0, 0];
  storedVersions.length = 0;
  render();
});
afterEach(() => act(() => root.unmount()));

describe("a version field", () => {
  it("keeps an unfinished or wrong text on show and stores only whole versions", () => {
    expect(field.text).toBe("1.0.0");
    type("1.2");
    type("1.2.");
    expect(field).toMatchObject({ text: "1.2.", valid: false });
    type("1.2.3");
    type("1.2.3x");
    type("");
    expect(storedVersions).toEqual([[1, 2], [1, 2, 3]]);
    expect(field).toMatchObject({ text: "", valid: false });
    expect(stored).toEqual([1, 2, 3]);
  });

  it("keeps the typed form of a stored version and follows a version replaced elsewhere", () => {
    type("01.2");
    expect(field.text).toBe("01.2");
    type("1.x");
    stored = [2, 5, 0];
    render();
    expect(field).toMatchObject({ text: "2.5.0", valid: true });
  });
});
