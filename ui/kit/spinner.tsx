import { forwardRef } from "react";
import { cn } from "./cn";
import { StrokeIcon, type IconProps } from "./stroke-icon";

/** An arc turning once a second. */
export const Spinner = forwardRef<SVGSVGElement, IconProps>(({ className, ...props }, ref) => (
  <StrokeIcon ref={ref} className={cn("animate-spin", className)} {...props}>
    <path d="M21 12a9 9 0 1 1-6.219-8.56" />
  </StrokeIcon>
));
Spinner.displayName = "Spinner";
