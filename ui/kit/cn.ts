import { clsx, type ClassValue } from "clsx";
import { extendTailwindMerge } from "tailwind-merge";
import { THEME_ANIMATIONS, THEME_BORDER_WIDTHS, THEME_RADII, themeColourNames } from "./theme-tokens";

const borderWidths = Object.keys(THEME_BORDER_WIDTHS);
const borderWidthGroup = (prefix: string) => [{ [prefix]: borderWidths }];

// Without the theme's sizes "border-thin" would count as a border colour and be dropped by the next one.
const mergeClasses = extendTailwindMerge({
  extend: {
    theme: {
      color: themeColourNames(),
      radius: Object.keys(THEME_RADII),
      animate: Object.keys(THEME_ANIMATIONS),
    },
    classGroups: {
      "border-w": borderWidthGroup("border"),
      "border-w-x": borderWidthGroup("border-x"),
      "border-w-y": borderWidthGroup("border-y"),
      "border-w-t": borderWidthGroup("border-t"),
      "border-w-r": borderWidthGroup("border-r"),
      "border-w-b": borderWidthGroup("border-b"),
      "border-w-l": borderWidthGroup("border-l"),
    },
  },
});

/** Joins classes; of two classes of one group the later wins, so a caller's classes override the kit's. */
export function cn(...inputs: ClassValue[]): string {
  return mergeClasses(clsx(inputs));
}

/**
 * A component's own classes, merged with the caller's only when the caller gives some. The merger's first call
 * builds its class tables, about 20 ms of the page's start; components whose own classes never conflict skip
 * it, so the first frame (the window bar's buttons) is drawn without it.
 */
export function withCallerClasses(own: string, className: string | undefined): string {
  return className ? cn(own, className) : own;
}
