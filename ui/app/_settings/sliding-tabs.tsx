"use client";
import { motion } from "framer-motion";
import { cn } from "@/kit";

export interface SlidingTab<T> {
  value: T;
  label: string;
}

const SLIDE = { type: "spring", stiffness: 300, damping: 30 } as const;

/**
 * A row of equal buttons on night-skye; the active one sits on a raspberry block that slides to the
 * button chosen next. `slideId` names the block, so two rows on one page slide apart.
 */
export function SlidingTabs<T extends string | number>({
  tabs,
  active,
  onChange,
  slideId,
  className,
}: {
  tabs: readonly SlidingTab<T>[];
  active: T;
  onChange: (value: T) => void;
  slideId: string;
  className?: string;
}) {
  return (
    <div role="tablist" data-slide={slideId} className={cn("flex border-thin border-nearly-black bg-night-skye", className)}>
      {tabs.map((tab, index) => {
        const selected = tab.value === active;
        return (
          <button
            key={String(tab.value)}
            type="button"
            role="tab"
            aria-selected={selected}
            onClick={() => onChange(tab.value)}
            className={cn(
              "relative flex-1 px-3 py-2 font-bold text-white focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-inset focus-visible:ring-white",
              index > 0 && index < tabs.length - 1 && "border-x-thin border-nearly-black",
            )}
          >
            {selected && <motion.span layoutId={slideId} transition={SLIDE} className="absolute inset-0 bg-raspberry" />}
            <span className="relative">{tab.label}</span>
          </button>
        );
      })}
    </div>
  );
}
