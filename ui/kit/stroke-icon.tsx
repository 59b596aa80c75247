import { forwardRef, type SVGProps } from "react";

export interface IconProps extends SVGProps<SVGSVGElement> {
  size?: number | string;
}

/** A 24 × 24 line icon in the current colour, drawn as the icon set draws its own. */
export const StrokeIcon = forwardRef<SVGSVGElement, IconProps>(({ size = 24, children, ...props }, ref) => (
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
    {...props}
  >
    {children}
  </svg>
));
StrokeIcon.displayName = "StrokeIcon";
