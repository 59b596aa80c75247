// @vitest-environment jsdom
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { useAppStore } from "@/app-store";
import { cleanUp, click, press, render, type } from "@/tests/dom/render";
import { TagsInput } from "./tags-input";
import { pastedNames, withoutTag, withPasted, withTag } from "./tags-input-rules";

beforeAll(async () => {
  await act(() => useAppStore.getState().changeLanguage("en", false));
});
afterAll(async () => {
  await act(() => useAppStore.getState().changeLanguage("en", false));
});
afterEach(cleanUp);

describe("list rules", () => {
  it.each([
    [["a"], "b", Infinity, ["a", "b"]],
    [["a"], "a", Infinity, ["a"]],
    [["a", "b"], "c", 2, ["a", "b"]],
  ])("adding to %j the text %j (at most %s) gives %j", (list, text, max, expected) => {
    expect(withTag(list, text, max)).toEqual(expected);
  });

  it.each([
    [["a", "b", "a"], "a", 0, ["b"]],
    [["a"], "x", 0, ["a"]],
    [["a", "b"], "a", 2, ["a", "b"]],
  ])("removing from %j the text %j (at least %s) gives %j", (list, text, min, expected) => {
    expect(withoutTag(list, text, min)).toEqual(expected);
  });

  it.each([
    ["Alice Smith, Bob / Carol", ["Alice Smith", "Bob", "Carol"]],
    ["one\ntwo\r\nthree\tfour", ["one", "two", "three", "four"]],
    ["a#b?c=d&e.f-g", ["a", "b", "c", "d", "e", "f", "g"]],
    ["  (Dana)!! ,, ** ", ["Dana"]],
    ["@@@,,,", []],
    ["Zoë Ünal", ["Zoë Ünal"]],
  ])("pasting %j gives %j", (text, names) => {
    expect(pastedNames(text)).toEqual(names);
  });

  it("pastes only names not listed yet, up to the maximum", () => {
    expect(withPasted(["Bob"], "Alice, Bob, Carol, Dan", 3)).toEqual(["Bob", "Alice", "Carol"]);
  });
});

function field(value: string[], props: { minItems?: number; maxItems?: number; dir?: "rtl" } = {}) {
  const onValueChange = vi.fn();
  return { onValueChange, element: <TagsInput value={value} onValueChange={onValueChange} {...props} /> };
}
const input = () => document.querySelector<HTMLInputElement>('input[aria-label="input tag"]')!;
const activeTag = () => document.querySelector("[data-active]")?.textContent?.replace(/Remove .* option$/, "") ?? null;

function paste(text: string) {
  const event = new Event("paste", { bubbles: true, cancelable: true }) as Event & { clipboardData: unknown };
  event.clipboardData = { getData: () => text };
  act(() => {
    input().dispatchEvent(event);
  });
  return event;
}

describe("TagsInput keys", () => {
  it("adds the typed text on Enter, as typed, and ignores a blank entry", async () => {
    const { onValueChange, element } = field(["Ann"]);
    await render(element);
    type(input(), "  ");
    expect(press(input(), "Enter").defaultPrevented).toBe(false);
    type(input(), " Bo ");
    const enter = press(input(), "Enter");
    expect(enter.defaultPrevented).toBe(true);
    expect(onValueChange).toHaveBeenCalledExactlyOnceWith(["Ann", " Bo "]);
    expect(input().value).toBe("");
  });

  it("splits a paste into names and empties the field; a name listed already adds nothing", async () => {
    const { onValueChange, element } = field([]);
    await render(element);
    type(input(), "half typed");
    expect(paste("Alice, Bob/Carol").defaultPrevented).toBe(true);
    expect(onValueChange).toHaveBeenCalledExactlyOnceWith(["Alice", "Bob", "Carol"]);
    expect(input().value).toBe("");
    const again = field(["Alice"]);
    await cleanUp();
    await render(again.element);
    paste("Alice");
    expect(again.onValueChange).not.toHaveBeenCalled();
  });

  it("walks the tags with the arrows from the start of the field", async () => {
    await render(field(["a", "b", "c"]).element);
    const steps: Array<[string, string | null]> = [
      ["ArrowLeft", "c"],
      ["ArrowLeft", "b"],
      ["ArrowLeft", "a"],
      ["ArrowLeft", "c"],
      ["ArrowRight", null],
      ["ArrowRight", null],
      ["Escape", "c"],
      ["Escape", null],
    ];
    for (const [key, active] of steps) {
      press(input(), key);
      expect(activeTag(), key).toBe(active);
    }
  });

  it("swaps the arrows right to left, and needs the caret at the start", async () => {
    await render(field(["a", "b"], { dir: "rtl" }).element);
    press(input(), "ArrowLeft");
    expect(activeTag()).toBe(null);
    press(input(), "ArrowRight");
    expect(activeTag()).toBe("b");
    press(input(), "ArrowLeft");
    expect(activeTag()).toBe(null);
    await cleanUp();
    await render(field(["a"]).element);
    type(input(), "xy");
    input().setSelectionRange(2, 2);
    press(input(), "ArrowLeft");
    expect(activeTag()).toBe(null);
  });

  it.each([
    [["a"], 0, [], null],
    [["a", "b", "c"], 0, ["b", "c"], "b"],
    [["a", "b", "c"], 1, ["a", "c"], "a"],
    [["a", "b", "c", "d"], 3, ["a", "b", "c"], "c"],
  ])("Backspace on active tag %#: %j at %i leaves %j with %j active", async (tags, at, left, active) => {
    const onValueChange = vi.fn();
    const view = await render(<TagsInput value={tags} onValueChange={onValueChange} />);
    for (let i = tags.length; i > at; i--) press(input(), "ArrowLeft");
    press(input(), "Backspace");
    expect(onValueChange).toHaveBeenCalledExactlyOnceWith(left);
    await view.rerender(<TagsInput value={left} onValueChange={onValueChange} />);
    expect(activeTag()).toBe(active);
  });

  it("removes the last tag from an empty field or a wholly selected one, not from typed text", async () => {
    const onValueChange = vi.fn();
    await render(<TagsInput value={["a", "b"]} onValueChange={onValueChange} />);
    press(input(), "Backspace");
    expect(onValueChange).toHaveBeenLastCalledWith(["a"]);
    type(input(), "xy");
    input().setSelectionRange(2, 2);
    press(input(), "Delete");
    expect(onValueChange).toHaveBeenCalledTimes(1);
    input().setSelectionRange(0, 2);
    press(input(), "Delete");
    expect(onValueChange).toHaveBeenCalledTimes(2);
  });

  it("keeps every key from the page's own handlers", async () => {
    const pageKeys = vi.fn();
    document.addEventListener("keydown", pageKeys);
    await render(field(["a"]).element);
    for (const key of ["a", "Enter", "Escape", "ArrowLeft", ","]) press(input(), key, { ctrlKey: key === "," });
    document.removeEventListener("keydown", pageKeys);
    expect(pageKeys).not.toHaveBeenCalled();
  });

  it("ignores typing while a tag is active; pressing into the field ends that", async () => {
    await render(field(["a"]).element);
    press(input(), "ArrowLeft");
    type(input(), "z");
    expect(input().value).toBe("");
    expect(input().className).toContain("caret-transparent");
    act(() => {
      input().dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    });
    expect(activeTag()).toBe(null);
    type(input(), "z");
    expect(input().value).toBe("z");
  });

  it("removes a tag with its button; holds the limits", async () => {
    const { onValueChange, element } = field(["Ann", "Bo"], { minItems: 1, maxItems: 2 });
    await render(element);
    const remove = document.querySelector<HTMLButtonElement>('button[aria-label="Remove Ann option"]')!;
    expect(remove.getAttribute("aria-roledescription")).toBe("button to remove option");
    expect(remove.textContent).toBe("Remove Ann option");
    click(remove);
    expect(onValueChange).toHaveBeenCalledExactlyOnceWith(["Bo"]);
    expect(input().disabled).toBe(true);
    await cleanUp();
    const single = field(["Ann"], { minItems: 1 });
    await render(single.element);
    expect(document.querySelector<HTMLButtonElement>('button[aria-label="Remove Ann option"]')!.disabled).toBe(true);
    press(input(), "Backspace");
    expect(single.onValueChange).not.toHaveBeenCalled();
  });

  it.each([
    ["es", "Quitar la opción Ann", "botón para quitar la opción"],
    ["fr", "Retirer l'option Ann", "bouton pour retirer l'option"],
  ])("names the remove button in the page's language (%s)", async (language, label, description) => {
    await act(() => useAppStore.getState().changeLanguage(language, false));
    await render(field(["Ann"]).element);
    const remove = document.querySelector<HTMLButtonElement>("button[aria-roledescription]")!;
    expect([remove.getAttribute("aria-label"), remove.textContent, remove.getAttribute("aria-roledescription")]).toEqual([label, label, description]);
  });
});
