// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DRIFT_STEP_MS, driftTranslate, startDrift } from "./drift";

const drift = { x: 6, y: -6, period: 4 };

describe("driftTranslate", () => {
  it.each([
    [0, "0px 0px"],
    [1000, "3px -3px"],
    [2000, "6px -6px"],
    [3000, "3px -3px"],
    [4000, "0px 0px"],
    [6000, "6px -6px"],
  ])("after %i ms of a 4 s drift to (6, -6) the shape is at %s", (elapsed, expected) => {
    expect(driftTranslate(drift, elapsed)).toBe(expected);
  });

  it("eases in and out: slow near rest and the turn, fastest between", () => {
    const x = (elapsed: number) => Number.parseFloat(driftTranslate(drift, elapsed));
    expect(x(200) - x(0)).toBeLessThan(0.2);
    expect(x(1100) - x(900)).toBeGreaterThan(1);
    expect(x(2000) - x(1800)).toBeLessThan(0.2);
  });
});

describe("startDrift", () => {
  let hidden = false;
  beforeEach(() => {
    vi.useFakeTimers();
    hidden = false;
    Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
  });
  afterEach(() => vi.useRealTimers());

  const setHidden = (value: boolean) => {
    hidden = value;
    document.dispatchEvent(new Event("visibilitychange"));
  };

  it("moves the shapes in steps while the document is visible, and sets no timer at all while it is hidden", () => {
    const element = document.createElement("div");
    const stop = startDrift([{ element, drift }]);
    expect(element.style.translate).toBe("0px 0px");
    vi.advanceTimersByTime(DRIFT_STEP_MS - 1);
    expect(element.style.translate).toBe("0px 0px");
    vi.advanceTimersByTime(1000);
    const moved = element.style.translate;
    expect(moved).not.toBe("0px 0px");

    setHidden(true);
    expect(vi.getTimerCount()).toBe(0);
    vi.advanceTimersByTime(1500);
    expect(element.style.translate).toBe(moved);

    setHidden(false);
    expect(element.style.translate).not.toBe(moved);
    expect(vi.getTimerCount()).toBe(1);

    stop();
    expect(vi.getTimerCount()).toBe(0);
    setHidden(true);
    setHidden(false);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("a document hidden from the start gets no timer until it is shown", () => {
    hidden = true;
    const element = document.createElement("div");
    const stop = startDrift([{ element, drift }]);
    expect(vi.getTimerCount()).toBe(0);
    expect(element.style.translate).toBe("");
    setHidden(false);
    expect(vi.getTimerCount()).toBe(1);
    stop();
  });
});
