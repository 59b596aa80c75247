// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { useState } from "react";
import { cleanUp, click, press, render } from "@/tests/dom/render";
import { Checkbox } from "./checkbox";

function Flag({ onChange }: { onChange: (checked: boolean) => void }) {
  const [checked, setChecked] = useState(false);
  return (
    <Checkbox
      aria-label="Toggle Debug Mode"
      checked={checked}
      onCheckedChange={(next) => {
        setChecked(next === true);
        onChange(next === true);
      }}
    />
  );
}

describe("Checkbox", () => {
  afterEach(cleanUp);

  it("is a named checkbox that says whether it is checked and toggles on a press, not on Enter", async () => {
    const onChange = vi.fn();
    await render(<Flag onChange={onChange} />);
    const box = document.querySelector('[role="checkbox"]')!;
    expect(box.getAttribute("aria-label")).toBe("Toggle Debug Mode");
    expect(box.getAttribute("aria-checked")).toBe("false");
    click(box);
    expect(box.getAttribute("aria-checked")).toBe("true");
    expect(onChange).toHaveBeenLastCalledWith(true);
    expect(press(box, "Enter").defaultPrevented).toBe(true);
    click(box);
    expect(box.getAttribute("aria-checked")).toBe("false");
    expect(onChange).toHaveBeenCalledTimes(2);
  });
});
