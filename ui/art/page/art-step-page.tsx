"use client";
import { useAppStore } from "@/store/use-app-store";
import { type Art } from "@/store";
import { ArtSlot } from "./art-slot";
import { ArtTip } from "./art-tip";
import { PanoramaView } from "./panorama-view";
import { ScreenshotGrid } from "./screenshot-grid";

// One empty list, so that a project without a list does not hand the grid a new one at every render.
const NO_ARTS: Art[] = [];

/** The art step: key art and partner art, and but for skin packs the pack icon, screenshots and panorama. */
export function ArtStepPage() {
  const project = useAppStore((state) => state.project);
  if (!project) return null;
  const { arts } = project;
  // The bottom padding keeps the last button clear of the step bar that floats over the page's foot.
  return (
    <div data-testid="art-step" className="mx-auto flex w-full max-w-5xl flex-col gap-10 px-6 pb-28 pt-8">
      <div className="flex flex-col gap-4 lg:flex-row lg:items-start">
        <ArtSlot type="keyArt" art={arts.keyArt} className="min-w-0 flex-1" />
        <ArtTip id="art.keyart" textKey="know_keyart" />
      </div>
      <div className="flex flex-col gap-4 lg:flex-row lg:items-start">
        <ArtSlot type="partnerArt" art={arts.partnerArt} className="min-w-0 flex-1" />
        <ArtTip id="art.partnerart" textKey="know_partnerart" showMe />
      </div>
      {project.packType !== "skin" && (
        <>
          <div className="flex flex-col gap-4 lg:flex-row lg:items-start">
            <ArtSlot type="packIcon" art={arts.packIcon} className="w-1/2" />
            <ArtTip id="art.packIcon" textKey="know_packIcon" />
          </div>
          <ScreenshotGrid arts={arts.marketingArts ?? NO_ARTS} type="marketingArts" />
          <PanoramaView className="mx-auto w-2/3" />
        </>
      )}
    </div>
  );
}
