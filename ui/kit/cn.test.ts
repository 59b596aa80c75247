import { describe, expect, it } from "vitest";
import { cn } from "./cn";

describe("cn", () => {
  it.each([
    [["bg-raspberry", "bg-night-skye"], "bg-night-skye"],
    [["h-10", "h-96"], "h-96"],
    [["!border-thin", "border-nearly-black"], "!border-thin border-nearly-black"],
    [["hover:bg-raspberry", "bg-night-skye"], "hover:bg-raspberry bg-night-skye"],
    [["px-3", { "font-bold": true, hidden: false }, null, undefined, false, ["py-1", 0]], "px-3 font-bold py-1"],
  ])("cn(%j) gives %j", (inputs, expected) => {
    expect(cn(...inputs)).toBe(expected);
  });

  // The theme's own sizes are widths, never colours: a border colour after them keeps them.
  it.each([
    [["border-thin", "border-nearly-black"], "border-thin border-nearly-black"],
    [["border-container", "border-raspberry"], "border-container border-raspberry"],
    [["border-t-thin", "border-nearly-black"], "border-t-thin border-nearly-black"],
    [["border-x-thin", "border-l-thin", "border-nearly-black"], "border-x-thin border-l-thin border-nearly-black"],
    [["border-2", "border-thin"], "border-thin"],
    [["border-thin", "border-container"], "border-container"],
    [["border", "border-primary", "border-thin", "border-nearly-black"], "border-thin border-nearly-black"],
    [["rounded-md", "rounded-window"], "rounded-window"],
    [["animate-spin", "animate-mouse-effect"], "animate-mouse-effect"],
    [["text-sm", "text-nearly-black"], "text-sm text-nearly-black"],
    [["bg-skin-1", "bg-dynamicWorld-1"], "bg-dynamicWorld-1"],
    [["text-primary-foreground", "text-h-night-skye"], "text-h-night-skye"],
  ])("keeps the theme's sizes and colours: cn(%j) gives %j", (inputs, expected) => {
    expect(cn(...inputs)).toBe(expected);
  });
});
