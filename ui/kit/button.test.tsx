import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { Button, buttonVariants } from "./button";
import { cn } from "./cn";

const VARIANTS = ["default", "secondary", "accent", "outline", "ghost", "link", "pack", "raspberry", "night-skye", "destructive", "warning"] as const;
const SIZES = ["default", "sm", "lg", "icon", "bar"] as const;

describe("Button classes", () => {
  // A button without the caller's classes takes the kit's as they are, so they must already be merged.
  it.each(VARIANTS.flatMap((variant) => SIZES.map((size) => [variant, size] as const)))("%s, size %s: the kit's classes need no merging", (variant, size) => {
    const own = buttonVariants({ variant, size });
    expect(cn(own)).toBe(own);
  });

  it("the bar size gives what the default size gave with the bar's classes after it", () => {
    expect(buttonVariants({ variant: "ghost", size: "bar" })).toBe(cn(buttonVariants({ variant: "ghost" }), "h-8 px-3"));
  });

  it("the caller's classes override the kit's", () => {
    const html = renderToStaticMarkup(
      <Button variant="night-skye" className="h-8 bg-raspberry">
        Go
      </Button>,
    );
    const classes = /class="([^"]*)"/.exec(html)![1].split(" ");
    expect(classes).toEqual(expect.arrayContaining(["h-8", "bg-raspberry", "px-4"]));
    expect(classes).not.toContain("h-10");
    expect(classes).not.toContain("bg-night-skye");
  });
});
