import { describe, expect, it } from "vitest";
import { cn } from "./cn";

describe("cn", () => {
  it.each([
    [["bg-raspberry", "bg-night-skye"], "bg-night-skye"],
    [["h-10", "h-96"], "h-96"],
    [["!border-thin", "border-nearly-black"], "!border-thin border-nearly-black"],
    [["border-thin", "border-nearly-black"], "border-nearly-black"],
    [["hover:bg-raspberry", "bg-night-skye"], "hover:bg-raspberry bg-night-skye"],
    [["px-3", { "font-bold": true, hidden: false }, null, undefined, false, ["py-1", 0]], "px-3 font-bold py-1"],
  ])("cn(%j) gives %j", (inputs, expected) => {
    expect(cn(...inputs)).toBe(expected);
  });
});
