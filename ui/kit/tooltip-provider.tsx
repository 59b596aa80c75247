"use client";
import { createContext, useEffect, useMemo, useRef, type MutableRefObject, type ReactNode } from "react";

/** What every tooltip shares: the values the tooltip primitives expect from their provider. */
export interface TooltipTiming {
  isOpenDelayedRef: MutableRefObject<boolean>;
  delayDuration: number;
  onOpen: () => void;
  onClose: () => void;
  isPointerInTransitRef: MutableRefObject<boolean>;
  onPointerInTransitChange: (inTransit: boolean) => void;
  disableHoverableContent: boolean;
}

export const TooltipTimingContext = createContext<TooltipTiming | undefined>(undefined);

const DELAY_MS = 700;
const SKIP_DELAY_MS = 300;

/**
 * Placed once at the root: 700 ms before a tooltip opens, 300 ms after one closes within which a neighbour
 * opens at once. It holds only the shared timing, so the tooltip primitives load with the first tooltip.
 */
export function TooltipProvider({ children }: { children: ReactNode }) {
  const isOpenDelayedRef = useRef(true);
  const isPointerInTransitRef = useRef(false);
  const skipDelayTimer = useRef(0);
  useEffect(() => () => window.clearTimeout(skipDelayTimer.current), []);
  const timing = useMemo<TooltipTiming>(
    () => ({
      isOpenDelayedRef,
      delayDuration: DELAY_MS,
      onOpen: () => {
        window.clearTimeout(skipDelayTimer.current);
        isOpenDelayedRef.current = false;
      },
      onClose: () => {
        window.clearTimeout(skipDelayTimer.current);
        skipDelayTimer.current = window.setTimeout(() => (isOpenDelayedRef.current = true), SKIP_DELAY_MS);
      },
      isPointerInTransitRef,
      onPointerInTransitChange: (inTransit) => {
        isPointerInTransitRef.current = inTransit;
      },
      disableHoverableContent: false,
    }),
    [],
  );
  return <TooltipTimingContext.Provider value={timing}>{children}</TooltipTimingContext.Provider>;
}
