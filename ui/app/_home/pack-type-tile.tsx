"use client";
import { Button } from "@/kit/button";
import { cn } from "@/kit/cn";
import { useAppStore, useTranslator } from "@/app-store";
import { useModals } from "@/modals";
import { type PackType } from "@/store";
import { tileFlags } from "./tile-rules";
import { useTileAnimation } from "./use-tile-animation";

export interface PackTypeTileProps {
  name: string;
  packType: PackType;
  color: string;
  frames: string;
}

/** One pack-type tile: a header strip over a square that plays the type's animation. */
export function PackTypeTile({ name, packType, color, frames }: PackTypeTileProps) {
  const project = useAppStore((state) => state.project);
  const t = useTranslator();
  const { openDeleteProjectModal } = useModals();
  const { isActive, isPartOfCombination, canCombine } = tileFlags(project, packType);
  const { canvasRef, frame, onPointerEnter, onPointerLeave, onChosen } = useTileAnimation(frames, isActive, isPartOfCombination);

  const handlePackageCreation = () => {
    const { createProject, importedOrEditedProject } = useAppStore.getState();
    if (isActive && importedOrEditedProject) openDeleteProjectModal(() => void createProject(packType));
    else void createProject(packType);
  };

  return (
    <div className="flex flex-col" data-tile={packType} data-active={isActive} data-part={isPartOfCombination}>
      <div
        className={cn(
          "relative z-10 -mb-1 flex h-[5vh] items-center justify-center border-thin border-nearly-black bg-artic-skye text-sm font-bold text-white",
          isActive && "bg-raspberry",
          !canCombine && "bg-slate-600/50",
        )}
      >
        {t(name)}
      </div>
      <Button
        variant="pack"
        aria-label={t(name)}
        disabled={!canCombine}
        className={cn(
          "relative aspect-square h-auto w-full overflow-hidden p-0 border-thin border-nearly-black transition-all duration-100 disabled:cursor-not-allowed disabled:opacity-50",
          (isActive || isPartOfCombination) && color,
        )}
        onPointerEnter={onPointerEnter}
        onPointerLeave={onPointerLeave}
        onClick={() => {
          onChosen(isActive);
          handlePackageCreation();
        }}
      >
        <canvas ref={canvasRef} data-frame={frame} className="absolute inset-0 h-full w-full bg-nearly-black" />
      </Button>
    </div>
  );
}
