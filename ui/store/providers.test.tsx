// @vitest-environment jsdom
import { act, useEffect } from "react";
import { createRoot, type Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useAppStore } from "@/app-store";
import { project } from "@/tests/store/fixtures";
import { StepsProvider, TipsProvider, useSteps, useTips } from "./providers";
import { useStepsStore } from "@/store/steps-store";
import { resetSteps } from "@/tests/store/test-support";

const navigation = vi.hoisted(() => ({ pathname: "/" }));
vi.mock("next/navigation", () => ({ usePathname: () => navigation.pathname }));

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let seen: { steps?: ReturnType<typeof useSteps>; tips?: ReturnType<typeof useTips> };

function Probe() {
  const steps = useSteps();
  const tips = useTips();
  // The probe hands the hooks' values to the test once they are committed.
  useEffect(() => {
    Object.assign(seen, { steps, tips });
  });
  return null;
}

function render(children: React.ReactNode) {
  act(() => root.render(children));
}

beforeEach(() => {
  resetSteps();
  useAppStore.setState({ project: null });
  navigation.pathname = "/";
  seen = {};
  root = createRoot(document.createElement("div"));
  localStorage.clear();
});
afterEach(() => act(() => root.unmount()));

describe("StepsProvider", () => {
  it("follows the open project's type and the page shown", () => {
    render(
      <StepsProvider>
        <Probe />
      </StepsProvider>,
    );
    expect(seen.steps!.sidebarSteps.stepsPath).toEqual(["/"]);

    act(() => useAppStore.setState({ project: project({ packType: "world" }) }));
    expect(seen.steps!.steps).toBe(4);

    navigation.pathname = "/project/world";
    render(
      <StepsProvider>
        <Probe />
      </StepsProvider>,
    );
    expect(useStepsStore.getState().currentStep).toBe(2);

    navigation.pathname = "/somewhere/else";
    render(
      <StepsProvider>
        <Probe />
      </StepsProvider>,
    );
    expect(useStepsStore.getState().currentStep).toBe(2);
  });

  it("moves to step 0 on / with a skin project", () => {
    useAppStore.setState({ project: project({ packType: "skin" }) });
    useStepsStore.setState({ currentStep: 3 });
    render(
      <StepsProvider>
        <Probe />
      </StepsProvider>,
    );
    expect(useStepsStore.getState().currentStep).toBe(0);
  });

  it("gives empty steps and inert setters outside the provider", () => {
    render(<Probe />);
    expect(seen.steps!.sidebarSteps).toEqual({ title: [], stepsPath: [] });
    seen.steps!.setCurrentStep(5);
    expect(useStepsStore.getState().currentStep).toBe(0);
  });
});

describe("TipsProvider", () => {
  it("shows a tip until it is marked as seen", () => {
    render(
      <TipsProvider>
        <Probe />
      </TipsProvider>,
    );
    expect(seen.tips!.showTip("art.keyart")).toBe(true);
    act(() => seen.tips!.markTipAsSeen("art.keyart"));
    expect(seen.tips!.showTip("art.keyart")).toBe(false);
    expect(seen.tips!.showTip("art.packIcon")).toBe(true);
  });

  it("shows no tip outside the provider", () => {
    render(<Probe />);
    expect(seen.tips!.showTip("art.keyart")).toBe(false);
  });
});
