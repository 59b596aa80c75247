"use client";
import { Fragment, useMemo, type KeyboardEvent } from "react";
import { useRouter } from "next/navigation";
import { cn } from "@/kit";
import { useAppStore, useTranslator } from "@/app-store";
import { useStepsStore } from "@/store";
import { runStepChecks } from "./step-checks";
import { STEP_BUTTON_CLASS, connectorClass, stepState } from "./step-colors";
import { STEP_ICONS } from "./step-icons";

/** One round button per step after the home step; a passed step whose check fails shows the warning colour. */
export function StepProgressBar() {
  const router = useRouter();
  const project = useAppStore((state) => state.project);
  const editingSkin = useAppStore((state) => state.editingSkin ?? null);
  const t = useTranslator();
  const { sidebarSteps, currentStep, setCurrentStep } = useStepsStore();
  const checks = useMemo(() => runStepChecks(project), [project]);
  if (!project) return null;

  const choose = (index: number) => {
    setCurrentStep(index);
    router.push(sidebarSteps.stepsPath[index]);
  };
  const steps = sidebarSteps.title.map((title, index) => ({ title, index })).slice(1);

  return (
    <div className="flex w-full items-center justify-center rounded-full py-2 backdrop-blur-[8px]" data-testid="step-bar">
      {steps.map(({ title, index }, position) => {
        const state = stepState(index, currentStep, checks[title] ?? null);
        const Icon = STEP_ICONS[title];
        return (
          <Fragment key={title + index}>
            <div
              role="button"
              tabIndex={0}
              aria-label={t(title)}
              data-step-state={state}
              className={cn(
                "flex h-10 w-10 shrink-0 cursor-pointer items-center justify-center rounded-full border border-nearly-black transition-colors duration-500 hover:bg-raspberry",
                STEP_BUTTON_CLASS[state],
              )}
              onClick={() => choose(index)}
              onKeyDown={(event: KeyboardEvent) => {
                if (event.key !== " ") return;
                event.preventDefault();
                choose(index);
              }}
              onKeyUp={(event: KeyboardEvent) => {
                if (event.key === "Enter" && editingSkin === null) choose(index);
              }}
            >
              {Icon && <Icon className="h-4 w-4 text-nearly-black" />}
            </div>
            {position < steps.length - 1 && <div className={cn("h-0.5 w-16 transition-colors duration-500", connectorClass(state))} />}
          </Fragment>
        );
      })}
    </div>
  );
}
