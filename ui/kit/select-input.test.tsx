// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { cleanUp, press, render, type } from "@/tests/dom/render";
import { SelectInput } from "./select-input";
import { filterOptions, isVersionText, nextActive } from "./select-input-logic";

describe("select input rules", () => {
  it.each([
    ["1.2", ["1.21.50", "1.20.80", "1.19"], ["1.21.50", "1.20.80"]],
    ["", ["1.21.50", "1.20"], ["1.21.50", "1.20"]],
    ["BETA", ["1.0 beta", "1.1"], ["1.0 beta"]],
    ["9", ["1.21.50"], []],
  ])("filtering %j", (text, options, expected) => {
    expect(filterOptions(options, text)).toEqual(expected);
  });

  it.each([
    ["1.21.50", true],
    ["", true],
    ["1.2a", false],
    ["1,2", false],
    [" 1", false],
  ])("version text %j accepted: %s", (text, accepted) => {
    expect(isVersionText(text)).toBe(accepted);
  });

  it.each([
    [-1, 3, 1, 0],
    [-1, 3, -1, 2],
    [0, 3, 1, 1],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [-1, 0, 1, -1],
  ] as const)("from %i of %i options, a step of %i leads to %i", (current, count, step, expected) => {
    expect(nextActive(current, count, step)).toBe(expected);
  });
});

describe("SelectInput", () => {
  afterEach(cleanUp);

  const options = ["1.21.50", "1.21.40", "1.20.80"];

  it("refuses letters in version mode, filters on typing and takes an option on press", async () => {
    const onChange = vi.fn();
    const { container } = await render(<SelectInput options={options} value="" onChange={onChange} isVersionInput />);
    const input = container.querySelector("input")!;
    type(input, "1.2a");
    expect(onChange).not.toHaveBeenCalled();
    expect(input.value).toBe("");
    type(input, "1.21");
    expect(onChange).toHaveBeenLastCalledWith("1.21");
    const shown = [...container.querySelectorAll("li")].map((item) => item.textContent);
    expect(shown).toEqual(["1.21.50", "1.21.40"]);
    act(() => {
      container.querySelectorAll("li")[1].dispatchEvent(new PointerEvent("pointerdown", { bubbles: true, cancelable: true }));
    });
    expect(onChange).toHaveBeenLastCalledWith("1.21.40");
    expect(input.value).toBe("1.21.40");
    expect(container.querySelector("li")).toBeNull();
  });

  it("shows the warning and the version message only when flagged", async () => {
    const invalid = "Invalid version number";
    const unlisted = "Not a valid Minecraft version in the list";
    const { container, rerender } = await render(<SelectInput options={options} value="1.20" onChange={() => {}} isVersionInput warning={invalid} />);
    expect(container.textContent).not.toContain(invalid);
    await rerender(<SelectInput options={options} value="1.20" onChange={() => {}} isVersionInput danger warning={invalid} />);
    expect(container.textContent).toContain(invalid);
    expect(container.querySelector("svg")).not.toBeNull();
    await rerender(<SelectInput options={options} value="9.9.9" onChange={() => {}} isVersionInput danger warning={unlisted} />);
    expect(container.textContent).toContain(unlisted);
    expect(container.querySelector("input")!.value).toBe("9.9.9");
  });

  it("is a combobox: the arrows move through the listed options, Enter takes one and Escape closes the list", async () => {
    const onChange = vi.fn();
    const { container } = await render(<SelectInput options={options} value="" onChange={onChange} isVersionInput aria-label="Minimum engine version" />);
    const input = container.querySelector("input")!;
    expect(input.getAttribute("role")).toBe("combobox");
    expect(input.getAttribute("aria-expanded")).toBe("false");
    type(input, "1.21");
    expect(input.getAttribute("aria-expanded")).toBe("true");
    const list = container.querySelector('[role="listbox"]')!;
    expect(input.getAttribute("aria-controls")).toBe(list.id);
    expect([...list.querySelectorAll('[role="option"]')].map((option) => option.textContent)).toEqual(["1.21.50", "1.21.40"]);
    press(input, "ArrowDown");
    press(input, "ArrowDown");
    const active = document.getElementById(input.getAttribute("aria-activedescendant")!)!;
    expect(active.textContent).toBe("1.21.40");
    expect(active.getAttribute("aria-selected")).toBe("true");
    press(input, "ArrowDown");
    expect(document.getElementById(input.getAttribute("aria-activedescendant")!)!.textContent).toBe("1.21.50");
    expect(press(input, "Enter").defaultPrevented).toBe(true);
    expect(onChange).toHaveBeenLastCalledWith("1.21.50");
    expect(input.value).toBe("1.21.50");
    expect(input.getAttribute("aria-expanded")).toBe("false");
    press(input, "ArrowUp");
    expect(input.getAttribute("aria-expanded")).toBe("true");
    press(input, "Escape");
    expect(input.getAttribute("aria-expanded")).toBe("false");
    expect(container.querySelector('[role="listbox"]')).toBeNull();
    expect(input.value).toBe("1.21.50");
  });
});
