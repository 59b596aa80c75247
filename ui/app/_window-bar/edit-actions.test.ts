// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { copySelection, cutSelection, pasteText, selectAll } from "./edit-actions";

let clipboard: string;

beforeEach(() => {
  clipboard = "pasted";
  vi.stubGlobal("navigator", {
    clipboard: {
      writeText: vi.fn(async (text: string) => void (clipboard = text)),
      readText: vi.fn(async () => clipboard),
    },
  });
});
afterEach(() => {
  document.body.innerHTML = "";
  vi.unstubAllGlobals();
});

function selectText(node: Node, start: number, end: number) {
  const range = document.createRange();
  range.setStart(node, start);
  range.setEnd(node, end);
  window.getSelection()!.removeAllRanges();
  window.getSelection()!.addRange(range);
}

describe("the Edit menu", () => {
  it("cuts and pastes inside a text field and tells its listeners", async () => {
    document.body.innerHTML = '<input id="field" value="hello world">';
    const field = document.getElementById("field") as HTMLInputElement;
    const onInput = vi.fn();
    field.addEventListener("input", onInput);
    field.focus();
    field.setSelectionRange(0, 6);
    await cutSelection();
    expect(clipboard).toBe("hello ");
    expect(field.value).toBe("world");
    clipboard = "big ";
    field.setSelectionRange(0, 0);
    await pasteText();
    expect(field.value).toBe("big world");
    expect(onInput).toHaveBeenCalledTimes(2);
  });

  it("copies text the page shows but never cuts or pastes into it", async () => {
    document.body.innerHTML = "<p id='text'>Selected Pack Type</p>";
    const text = document.getElementById("text")!.firstChild!;
    selectText(text, 0, 8);
    await copySelection();
    expect(clipboard).toBe("Selected");
    await cutSelection();
    await pasteText();
    expect(document.getElementById("text")!.textContent).toBe("Selected Pack Type");
  });

  it("pastes into editable content as plain text", async () => {
    document.body.innerHTML = "<div contenteditable='true' id='editor'>one two</div>";
    const text = document.getElementById("editor")!.firstChild!;
    selectText(text, 4, 7);
    clipboard = "<b>three</b>";
    await pasteText();
    expect(document.getElementById("editor")!.textContent).toBe("one <b>three</b>");
    expect(document.querySelector("#editor b")).toBeNull();
  });

  it("copies the empty text with nothing selected, and Select All takes the whole page", async () => {
    document.body.innerHTML = "<p>a</p><p>b</p>";
    window.getSelection()!.removeAllRanges();
    await copySelection();
    expect(clipboard).toBe("");
    selectAll();
    expect(window.getSelection()!.toString()).toBe("ab");
  });
});
