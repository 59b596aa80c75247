import { forwardRef, type SVGProps } from "react";
import { cn } from "./cn";

export interface IconProps extends SVGProps<SVGSVGElement> {
  size?: number | string;
}

/** The plus sign of the icon set, in the current colour. */
export const PlusIcon = forwardRef<SVGSVGElement, IconProps>(({ size = 24, className, ...props }, ref) => (
  <svg
    ref={ref}
    xmlns="http://www.w3.org/2000/svg"
    width={size}
    height={size}
    viewBox="0 0 24 24"
    fill="none"
    stroke="currentColor"
    strokeWidth={2}
    strokeLinecap="round"
    strokeLinejoin="round"
    className={cn(className)}
    {...props}
  >
    <path d="M5 12h14" />
    <path d="M12 5v14" />
  </svg>
));
PlusIcon.displayName = "PlusIcon";
