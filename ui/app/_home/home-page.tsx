"use client";
import { useEffect } from "react";
import { useRouter } from "next/navigation";
import { Button } from "@/kit/button";
import { cn } from "@/kit/cn";
import { useAppStore, useTranslator } from "@/app-store";
import { useModals } from "@/modals";
import { PackType } from "@/store";
import { BackgroundShapes } from "./background-shapes";
import { PackTypeTile } from "./pack-type-tile";
import { SwappingHeading } from "./swapping-heading";
import { TILES } from "./tile-rules";

const barButton = "h-10 border-[3px] border-black bg-night-skye py-3 text-xl text-white hover:bg-raspberry/80 active:bg-raspberry/90";

/** The pack-type picker of "/": six tiles, Import and Start. */
export function HomePage() {
  const router = useRouter();
  const project = useAppStore((state) => state.project);
  const animatedLayout = useAppStore((state) => state.animatedLayout);
  const t = useTranslator();
  const { openImportModal } = useModals();
  const packType = project?.packType && project.packType !== PackType.NONE ? project.packType : null;

  useEffect(() => {
    if (!packType) useAppStore.getState().setImportedOrEditedProject(false);
  }, [packType]);

  const start = () => {
    if (!packType) return;
    const state = useAppStore.getState();
    router.push(state.goForward());
    state.setImportedOrEditedProject(true);
  };

  const heading = packType ? t("home.selectedPackType") + t(`home.${packType}`) : t("home.selectYourPackType");
  return (
    <div className="relative flex min-h-full flex-1 items-center justify-center overflow-hidden bg-berry-blue">
      <BackgroundShapes animated={animatedLayout} />
      <div className="relative z-10 flex w-full max-w-2xl flex-col px-4">
        <div className="mb-10 flex min-h-20 items-center justify-center">
          <SwappingHeading id={packType ?? "default"} text={heading} className="text-center text-4xl font-bold uppercase text-white" />
        </div>
        <div className="grid grid-cols-3 gap-4">
          {TILES.map((tile) => (
            <PackTypeTile key={tile.type} name={tile.key} packType={tile.type} color={tile.color} frames={tile.frames} />
          ))}
        </div>
        <div className="mt-6 flex justify-between gap-4">
          <Button variant="raspberry" className={cn(barButton, "px-8")} onClick={() => openImportModal("NORMAL")}>
            {t("home.importPackage")}
          </Button>
          <Button
            variant="raspberry"
            disabled={!packType}
            className={cn(barButton, "shrink-0 px-6 transition-all duration-150 disabled:bg-inactive-gray disabled:opacity-100", packType ? "min-w-32" : "min-w-72")}
            onClick={start}
          >
            {packType ? t("home.start") : t("home.selectPackTypeToBegin")}
          </Button>
        </div>
      </div>
    </div>
  );
}
