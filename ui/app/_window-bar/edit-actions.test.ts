// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { copySelection, cutSelection, pasteText, selectAll } from "./edit-actions";
import { editTargetBeforeMenu, rememberFocus, returnFocus } from "./menu-focus";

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

  it("acts on the field and selection kept as the menu opened, after the menu took the focus", async () => {
    document.body.innerHTML = '<input id="field" value="hello world"><div id="menu" tabindex="-1"></div>';
    const field = document.getElementById("field") as HTMLInputElement;
    const menu = document.getElementById("menu")!;
    const openMenu = (start: number, end: number) => {
      field.focus();
      field.setSelectionRange(start, end);
      rememberFocus();
      menu.focus();
    };
    openMenu(6, 11);
    await copySelection(editTargetBeforeMenu());
    expect(clipboard).toBe("world");
    await cutSelection(editTargetBeforeMenu());
    expect(field.value).toBe("hello ");
    openMenu(0, 0);
    await pasteText(editTargetBeforeMenu());
    expect(field.value).toBe("worldhello ");
    menu.remove();
    expect(returnFocus(null)).toBe(true);
    expect(document.activeElement).toBe(field);
    expect(field.selectionStart).toBe(5);
  });
});

describe("the focus when a bar menu closes", () => {
  it.each([
    ["stays for the menu to give to its trigger, when it was opened from there", "trigger", false, null],
    ["goes back to the text field it came from", "field", true, "field"],
    ["goes nowhere when it came from no field", "body", true, "body"],
    ["stays on a dialog that an entry opened", "field", true, "dialog"],
  ])("%s", (_case, before, placedHere, after) => {
    document.body.innerHTML = '<input id="field"><button id="trigger">Edit</button><div id="menu" tabindex="-1"></div><div id="dialog" tabindex="-1"></div>';
    const element = (id: string) => (id === "body" ? document.body : document.getElementById(id)!);
    (document.activeElement as HTMLElement | null)?.blur();
    if (before !== "body") element(before).focus();
    rememberFocus();
    element("menu").focus();
    element("menu").remove();
    if (after === "dialog") element("dialog").focus();
    expect(returnFocus(element("trigger"))).toBe(placedHere);
    if (after) expect(document.activeElement).toBe(element(after));
  });
});
