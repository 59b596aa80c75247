import { forwardRef } from "react";
import { StrokeIcon, type IconProps } from "./stroke-icon";

/** The plus sign of the icon set. */
export const PlusIcon = forwardRef<SVGSVGElement, IconProps>((props, ref) => (
  <StrokeIcon ref={ref} {...props}>
    <path d="M5 12h14" />
    <path d="M12 5v14" />
  </StrokeIcon>
));
PlusIcon.displayName = "PlusIcon";
