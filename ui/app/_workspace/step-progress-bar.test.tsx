// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { useAppStore } from "@/app-store";
import { useStepsStore, getSidebarSteps } from "@/store";
import { project } from "@/tests/store/fixtures";
import { cleanUp, press, render } from "@/tests/dom/render";
import { stepState } from "./step-colors";

const push = vi.fn();
vi.mock("next/navigation", () => ({ useRouter: () => ({ push, replace: vi.fn() }) }));
const checks = vi.hoisted(() => ({ results: {} as Record<string, boolean | null> }));
vi.mock("./step-checks", () => ({ runStepChecks: () => checks.results }));

const { StepProgressBar } = await import("./step-progress-bar");

function onStep(packType: string, currentStep: number) {
  const sidebarSteps = getSidebarSteps(packType);
  useStepsStore.setState({ sidebarSteps, steps: sidebarSteps.stepsPath.length, currentStep });
  useAppStore.setState({ project: project({ packType: packType as never }), editingSkin: null });
}

const states = () => [...document.querySelectorAll("[data-step-state]")].map((button) => button.getAttribute("data-step-state"));

beforeEach(() => push.mockClear());
afterEach(cleanUp);

describe("step colours", () => {
  it.each([
    [1, 0, null, "ahead"],
    [1, 1, false, "current"],
    [1, 2, true, "passed"],
    [1, 2, false, "warning"],
    [1, 2, null, "passed"],
  ] as const)("step %i while on %i with check %s is %s", (index, current, check, state) => {
    expect(stepState(index, current, check)).toBe(state);
  });

  it("on the package step of a world project, a failing world step warns and a passing art step does not", async () => {
    checks.results = { "project.art": true, "project.world": false };
    onStep("world", 3);
    await render(<StepProgressBar />);
    expect(states()).toEqual(["passed", "warning", "current"]);
    expect(document.querySelectorAll(".w-16")).toHaveLength(2);
  });

  it("a project that passes shows every passed step in the accent colour", async () => {
    checks.results = { "project.art": true, "project.skinPack": true, "project.world": true, "project.texturePack": true };
    onStep("mashup", 4);
    await render(<StepProgressBar />);
    expect(states()).toEqual(["passed", "passed", "passed", "current", "ahead"]);
    expect([...document.querySelectorAll("[data-step-state]")].map((b) => /(^| )bg-raspberry( |$)/.test(b.className))).toEqual([true, true, true, true, false]);
  });
});

describe("choosing a step", () => {
  it("moves by a click, Space and Enter, but Enter not while a skin is edited", async () => {
    checks.results = {};
    onStep("skin", 1);
    await render(<StepProgressBar />);
    const buttons = [...document.querySelectorAll<HTMLElement>("[data-step-state]")];
    act(() => buttons[2].click());
    expect(push).toHaveBeenLastCalledWith("/project/package/");
    expect(useStepsStore.getState().currentStep).toBe(3);
    press(buttons[0], " ");
    expect(push).toHaveBeenLastCalledWith("/project/art/");
    await act(async () => useAppStore.setState({ editingSkin: { name: "edited" } as never }));
    act(() => buttons[1].dispatchEvent(new KeyboardEvent("keyup", { key: "Enter", bubbles: true })));
    expect(push).toHaveBeenCalledTimes(2);
    press(buttons[1], " ");
    expect(push).toHaveBeenLastCalledWith("/project/skin-pack/");
  });
});
