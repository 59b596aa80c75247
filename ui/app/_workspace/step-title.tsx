"use client";
import { useTranslator } from "@/app-store";
import { AppRoutes, useStepsStore } from "@/store";

/** The translated title of the current step, in upper case; nothing on the package step. */
export function StepTitle() {
  const t = useTranslator();
  const { sidebarSteps, currentStep } = useStepsStore();
  const title = sidebarSteps.title[currentStep];
  if (!title || sidebarSteps.stepsPath[currentStep] === AppRoutes.PROJECT.PACKAGE) return null;
  return <h1 className="text-4xl font-bold uppercase text-white">{t(title)}</h1>;
}
