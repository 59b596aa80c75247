"use client";
import { createContext, useContext, useEffect, type ReactNode } from "react";
import { usePathname } from "next/navigation";
import { useStore } from "zustand";
import { useAppStore } from "./use-app-store";
import type { WorldParts } from "./model/routes";
import type { SidebarSteps } from "./model/types";
import { findStepIndex, useStepsStore } from "./steps-store";
import { tipsStore } from "./tips-store";

interface StepsContextValue {
  sidebarSteps: SidebarSteps;
  currentStep: number;
  steps: number;
  setSidebarSteps: (packType?: string | null, parts?: WorldParts) => void;
  setCurrentStep: (index: number) => void;
}

const StepsContext = createContext<StepsContextValue>({
  sidebarSteps: { title: [], stepsPath: [] },
  currentStep: 0,
  steps: 0,
  setSidebarSteps: () => {},
  setCurrentStep: () => {},
});

export const useSteps = () => useContext(StepsContext);

/** Keeps the wizard steps in step with the open project's type and the page shown. */
export function StepsProvider({ children }: { children: ReactNode }) {
  const packType = useAppStore((state) => state.project?.packType);
  // A mashup's steps depend on whether its world is a dynamic one.
  const dynamicWorldOnly = useAppStore((state) => state.project?.dynamicWorldPack != null && state.project?.worldPack == null);
  const pathname = usePathname();
  const { sidebarSteps, currentStep, steps, setSidebarSteps, setCurrentStep } = useStepsStore();

  useEffect(() => setSidebarSteps(packType, dynamicWorldOnly ? { dynamicWorldPack: true } : undefined), [packType, dynamicWorldOnly, setSidebarSteps]);

  useEffect(() => {
    if (pathname == null) return;
    const index = findStepIndex(pathname, sidebarSteps.stepsPath);
    if (index !== -1) setCurrentStep(index);
  }, [pathname, sidebarSteps.stepsPath, setCurrentStep]);

  return <StepsContext.Provider value={{ sidebarSteps, currentStep, steps, setSidebarSteps, setCurrentStep }}>{children}</StepsContext.Provider>;
}

interface TipsContextValue {
  showTip: (id: string) => boolean;
  markTipAsSeen: (id: string) => void;
}

const TipsContext = createContext<TipsContextValue>({ showTip: () => false, markTipAsSeen: () => {} });

export const useTips = () => useContext(TipsContext);

export function TipsProvider({ children }: { children: ReactNode }) {
  const tips = useStore(tipsStore, (state) => state.tips);
  const setTip = useStore(tipsStore, (state) => state.setTip);
  const value: TipsContextValue = {
    showTip: (id) => tips[id] !== true,
    markTipAsSeen: (id) => setTip(id, true),
  };
  return <TipsContext.Provider value={value}>{children}</TipsContext.Provider>;
}
