"use client";
import type { ReactNode } from "react";
import { usePathname, useRouter } from "next/navigation";
import { ChevronsLeft, ChevronsRight } from "lucide-react";
import { Button } from "@/kit";
import { useAppStore, useTranslator } from "@/app-store";
import { useStepsStore } from "@/store";
import { stepActionFor } from "./step-actions";
import { StepProgressBar } from "./step-progress-bar";

// Where sticking puts them at the top of the page, also while the frame is flat (below the row's 16 px padding).
const sideButtonPlace = "sticky top-[calc(50vh-200px)] group-data-[flat=true]/frame:relative group-data-[flat=true]/frame:top-[max(0px,calc(50vh-216px))]";
const sideButtonClass = "z-50 h-96 w-14 p-0 text-white border-thin border-nearly-black transition-colors duration-150 hover:bg-raspberry disabled:opacity-50";

/** The frame of every project step: back and forward on both sides, the page between, the step bar below. */
export function ProjectWorkspaceFrame({ children }: { children: ReactNode }) {
  const router = useRouter();
  const pathname = usePathname();
  const project = useAppStore((state) => state.project);
  const t = useTranslator();
  const { currentStep, steps, setCurrentStep } = useStepsStore();
  const action = stepActionFor(pathname);
  const packType = project?.packType;

  const goBack = () => {
    if (packType) router.push(useAppStore.getState().goBackward());
  };
  const goOn = () => {
    if (packType) router.push(useAppStore.getState().goForward());
  };
  const runAction = async () => {
    if (!action || !packType) return;
    const route = await action.run(packType, useAppStore.getState().createProject, setCurrentStep);
    if (route) router.push(route);
  };

  return (
    <>
      <div className="relative z-10 flex min-h-full items-start gap-4 p-4">
        <div className={sideButtonPlace}>
          <Button variant="night-skye" className={sideButtonClass} disabled={currentStep === 0} onClick={goBack} aria-label={t("sidebar.previousStep")}>
            <ChevronsLeft className="h-8 w-8" />
          </Button>
        </div>
        <div className="mt-[5%] flex min-w-0 flex-1 flex-col items-center overflow-x-clip">{children}</div>
        <div className={sideButtonPlace}>
          <Button variant="night-skye" className={sideButtonClass} disabled={steps === currentStep + 1} onClick={goOn} aria-label={t("sidebar.nextStep")}>
            <ChevronsRight className="h-8 w-8" />
          </Button>
        </div>
      </div>
      <div className="fixed inset-x-0 bottom-0 z-50 flex justify-center group-data-[flat=true]/frame:absolute">
        <div className="grid w-[81vw] grid-cols-3 items-center">
          <div>
            {action ? (
              <Button
                variant="night-skye"
                className="h-9 w-[20em] max-w-56 p-0 font-medium text-white border-thin border-nearly-black hover:bg-raspberry"
                disabled={!packType || action.shouldDisable(packType)}
                onClick={() => void runAction()}
              >
                {t(action.button)}
              </Button>
            ) : (
              <div className="invisible h-9 w-[20em]" />
            )}
          </div>
          <StepProgressBar />
          <div />
        </div>
      </div>
    </>
  );
}
