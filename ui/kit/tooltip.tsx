"use client";
import { forwardRef, type ComponentPropsWithoutRef, type ElementRef } from "react";
import * as TooltipPrimitive from "@radix-ui/react-tooltip";
import { cn } from "./cn";
import { TooltipTimingContext } from "./tooltip-provider";

// The primitives look their provider's values up through a scope whose first context is the provider's;
// ours is given by the root's small provider, so this code loads with the first tooltip.
const scoped = { __scopeTooltip: { Tooltip: [TooltipTimingContext] } } as object;

export function Tooltip(props: ComponentPropsWithoutRef<typeof TooltipPrimitive.Root>) {
  return <TooltipPrimitive.Root {...props} {...scoped} />;
}

export const TooltipTrigger = forwardRef<ElementRef<typeof TooltipPrimitive.Trigger>, ComponentPropsWithoutRef<typeof TooltipPrimitive.Trigger>>((props, ref) => (
  <TooltipPrimitive.Trigger ref={ref} {...props} {...scoped} />
));
TooltipTrigger.displayName = "TooltipTrigger";

export const TooltipContent = forwardRef<ElementRef<typeof TooltipPrimitive.Content>, ComponentPropsWithoutRef<typeof TooltipPrimitive.Content>>(
  ({ className, sideOffset = 4, ...props }, ref) => (
    <TooltipPrimitive.Portal {...scoped}>
      <TooltipPrimitive.Content
        ref={ref}
        sideOffset={sideOffset}
        className={cn(
          "z-50 overflow-hidden rounded-md bg-primary px-3 py-1.5 text-xs text-primary-foreground animate-in fade-in-0 zoom-in-95 data-[state=closed]:animate-out data-[state=closed]:fade-out-0 data-[state=closed]:zoom-out-95 data-[side=bottom]:slide-in-from-top-2 data-[side=left]:slide-in-from-right-2 data-[side=right]:slide-in-from-left-2 data-[side=top]:slide-in-from-bottom-2",
          className,
        )}
        {...props}
        {...scoped}
      />
    </TooltipPrimitive.Portal>
  ),
);
TooltipContent.displayName = "TooltipContent";
