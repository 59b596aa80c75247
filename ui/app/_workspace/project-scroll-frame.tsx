"use client";
import type { ReactNode } from "react";
import { useFirstFramesShown } from "./use-first-frames-shown";

/**
 * The scrolling box of every project page. Its scrolling, fixed and sticky parts each get a compositing layer of
 * their own in the web view, and layers made in the frame that brings the page in are shown before they are
 * painted: the whole window, bar included, would show the body's colour alone for a few frames. Until the first
 * frames are on screen, those parts take `group-data-[flat=true]/frame:` positions that look the same without
 * layers (the padding stands in for the 12 px scrollbar).
 */
export function ProjectScrollFrame({ children }: { children: ReactNode }) {
  const shown = useFirstFramesShown();
  return (
    <div
      className="group/frame relative min-h-0 flex-1 overflow-y-scroll bg-berry-blue data-[flat=true]:overflow-y-hidden data-[flat=true]:pr-3"
      data-flat={!shown}
      data-testid="project-frame"
    >
      {children}
    </div>
  );
}
