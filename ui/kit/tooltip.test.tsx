// @vitest-environment jsdom
// The tooltips of one view share the provider's timing: 700 ms before the first opens, at once while
// another is open or closed less than 300 ms ago.
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanUp, press, render } from "@/tests/dom/render";
import { Tooltip, TooltipContent, TooltipProvider, TooltipTrigger } from "./tooltip";

const trigger = (name: string) => [...document.querySelectorAll("button")].find((button) => button.textContent === name)!;
const state = (name: string) => trigger(name).getAttribute("data-state");
const wait = (ms: number) => act(async () => void vi.advanceTimersByTime(ms));

function hover(name: string) {
  act(() => {
    trigger(name).dispatchEvent(new PointerEvent("pointermove", { bubbles: true, pointerType: "mouse" }));
  });
}

async function showTwoTooltips() {
  await render(
    <TooltipProvider>
      {["A", "B"].map((name) => (
        <Tooltip key={name}>
          <TooltipTrigger>{name}</TooltipTrigger>
          <TooltipContent>{`tip ${name}`}</TooltipContent>
        </Tooltip>
      ))}
    </TooltipProvider>,
  );
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(async () => {
  await cleanUp();
  vi.useRealTimers();
});

describe("tooltips under one provider", () => {
  it("the first tooltip opens 700 ms after the pointer reaches its trigger", async () => {
    await showTwoTooltips();
    hover("A");
    await wait(699);
    expect(state("A")).toBe("closed");
    await wait(1);
    expect(state("A")).toBe("delayed-open");
    expect(document.body.textContent).toContain("tip A");
  });

  it("a neighbour opens at once while one is open, and the open one closes", async () => {
    await showTwoTooltips();
    hover("A");
    await wait(700);
    hover("B");
    expect(state("B")).toBe("instant-open");
    expect(state("A")).toBe("closed");
  });

  it.each([
    [299, "instant-open"],
    [300, "closed"],
  ])("%i ms after one closed, a neighbour's state at once is %s", async (after, expected) => {
    await showTwoTooltips();
    hover("A");
    await wait(700);
    press(document.body, "Escape");
    expect(state("A")).toBe("closed");
    await wait(after);
    hover("B");
    expect(state("B")).toBe(expected);
  });

  it("a tooltip outside the provider is refused, as the primitives refuse one", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(
      render(
        <Tooltip>
          <TooltipTrigger>A</TooltipTrigger>
        </Tooltip>,
      ),
    ).rejects.toThrow("`Tooltip` must be used within `TooltipProvider`");
  });
});
