import { beforeEach, describe, expect, it } from "vitest";
import { findStepIndex, stepIndexOfRoute, useStepsStore } from "./steps-store";
import { resetSteps } from "@/tests/store/test-support";

const WORLD_ROUTES = ["/", "/project/art/", "/project/world/", "/project/package/"];

beforeEach(resetSteps);

describe("useStepsStore", () => {
  it("starts with no steps", () => {
    expect(useStepsStore.getState()).toMatchObject({ sidebarSteps: { title: [], stepsPath: [] }, steps: 0, currentStep: 0 });
  });

  it("sets the steps of a pack type and their number", () => {
    useStepsStore.getState().setSidebarSteps("world");
    expect(useStepsStore.getState().sidebarSteps.stepsPath).toEqual(WORLD_ROUTES);
    expect(useStepsStore.getState().steps).toBe(4);
    useStepsStore.getState().setSidebarSteps(undefined);
    expect(useStepsStore.getState().sidebarSteps).toEqual({ title: ["packType"], stepsPath: ["/"] });
    expect(useStepsStore.getState().steps).toBe(1);
  });

  it("setDefaultState leaves steps at its old value", () => {
    useStepsStore.getState().setSidebarSteps("mashup");
    useStepsStore.getState().setCurrentStep(3);
    useStepsStore.getState().setDefaultState();
    expect(useStepsStore.getState()).toMatchObject({
      sidebarSteps: { title: ["packType"], stepsPath: ["/"] },
      currentStep: 0,
      steps: 6,
    });
  });
});

describe("step of a path", () => {
  it.each([
    ["/project/world", 2],
    ["/project/world/", 2],
    ["/", 0],
    ["/project/skin-pack/", -1],
    ["", 0],
  ])("findStepIndex(%j) is %i", (path, expected) => {
    expect(findStepIndex(path, WORLD_ROUTES)).toBe(expected);
  });

  it("finds a path as it is when only that form is listed", () => {
    expect(findStepIndex("/odd", ["/", "/odd"])).toBe(1);
  });

  it("stepIndexOfRoute gives 0 for a path outside the steps or no page", () => {
    expect(stepIndexOfRoute(WORLD_ROUTES, "/project/package")).toBe(3);
    expect(stepIndexOfRoute(WORLD_ROUTES, "/elsewhere/")).toBe(0);
    expect(stepIndexOfRoute(WORLD_ROUTES, undefined)).toBe(0);
  });
});
