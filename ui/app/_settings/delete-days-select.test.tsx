// @vitest-environment jsdom
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { useAppStore } from "@/app-store";
import { cleanUp, press, render, type } from "@/tests/dom/render";
import { dayLabel, parseCustomDays } from "./delete-days";
import { DeleteDaysSelect } from "./delete-days-select";

beforeAll(async () => {
  await act(() => useAppStore.getState().changeLanguage("en", false));
});
afterEach(cleanUp);

describe("custom days", () => {
  it.each([
    ["1", 1],
    ["5", 5],
    [" 45 ", 45],
    ["007", 7],
    ["365", 365],
  ])("%j is taken as %i", (text, days) => {
    expect(parseCustomDays(text)).toBe(days);
  });

  it.each(["", " ", "0", "00", "-3", "+3", "1.5", "1e3", "2,5", "abc", "99999999999999999999"])("%j is refused", (text) => {
    expect(parseCustomDays(text)).toBeNull();
  });

  it("names one day in the singular and more in the plural", () => {
    const t = useAppStore.getState().t;
    expect(dayLabel(1, t)).toBe("1 Day");
    expect(dayLabel(3, t)).toBe("3 Days");
  });
});

const numberField = () => document.querySelector<HTMLInputElement>('input[type="number"]');
const trigger = () => document.querySelector('button[role="combobox"]')!;
const alertText = () => document.querySelector('[role="alert"]')?.textContent ?? null;

describe("DeleteDaysSelect", () => {
  it("shows a value that is no preset as Custom with its number, and a preset by its name", async () => {
    const view = await render(<DeleteDaysSelect value={5} onChange={() => {}} />);
    expect(trigger().textContent).toBe("Custom");
    expect(numberField()!.value).toBe("5");
    await view.rerender(<DeleteDaysSelect value={14} onChange={() => {}} />);
    expect(trigger().textContent).toBe("14 Days");
    expect(numberField()).toBeNull();
    await view.rerender(<DeleteDaysSelect value={9} onChange={() => {}} />);
    expect(numberField()!.value).toBe("9");
  });

  it("takes a typed number only once it is finished, and only a positive whole one", async () => {
    const onChange = vi.fn();
    await render(<DeleteDaysSelect value={5} onChange={onChange} />);
    const field = numberField()!;
    type(field, "1");
    type(field, "12");
    expect(onChange).not.toHaveBeenCalled();
    press(field, "Enter");
    expect(onChange).toHaveBeenCalledExactlyOnceWith(12);
    for (const refused of ["0", "-3", "1.5"]) {
      type(field, refused);
      act(() => field.dispatchEvent(new FocusEvent("focusout", { bubbles: true })));
      expect(alertText(), refused).toBe("Enter a whole number of days, 1 or more");
    }
    type(field, "");
    expect(alertText()).toBeNull();
    press(field, "Enter");
    expect(alertText()).toBeNull();
    expect(onChange).toHaveBeenCalledTimes(1);
  });

  it("clears the field's text when the value becomes a preset", async () => {
    const view = await render(<DeleteDaysSelect value={5} onChange={() => {}} />);
    await view.rerender(<DeleteDaysSelect value={7} onChange={() => {}} />);
    await view.rerender(<DeleteDaysSelect value={8} onChange={() => {}} />);
    expect(numberField()!.value).toBe("8");
  });

  it("disables the select and the field", async () => {
    await render(<DeleteDaysSelect value={5} onChange={() => {}} disabled />);
    expect((trigger() as HTMLButtonElement).disabled).toBe(true);
    expect(numberField()!.disabled).toBe(true);
  });
});
