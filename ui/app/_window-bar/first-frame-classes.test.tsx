// The window bar is the page's first frame: its buttons are drawn without the class merger, whose first call
// builds its tables (about 20 ms of the start).
import { renderToStaticMarkup } from "react-dom/server";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { buttonVariants } from "@/kit/button";
import { cn } from "@/kit/cn";
import { BarMenu } from "./bar-menu";
import { ownClasses, WindowControls } from "./window-controls";

const merges = vi.hoisted(() => ({ count: 0 }));

vi.mock("tailwind-merge", async (importOriginal) => {
  const real = await importOriginal<typeof import("tailwind-merge")>();
  const extendTailwindMerge: typeof real.extendTailwindMerge = (...configs) => {
    const merge = real.extendTailwindMerge(...configs);
    return (...classes) => {
      merges.count++;
      return merge(...classes);
    };
  };
  return { ...real, extendTailwindMerge };
});

const classesOf = (html: string) => /class="([^"]*)"/.exec(html)![1];

beforeEach(() => {
  merges.count = 0;
});

describe("the window bar's first frame", () => {
  it("draws the menu triggers and the window controls without merging classes", () => {
    const html = renderToStaticMarkup(
      <>
        <BarMenu trigger="menu" size="icon">
          {null}
        </BarMenu>
        <BarMenu trigger="File">{null}</BarMenu>
        <WindowControls platform="gnome" />
        <WindowControls platform="windows" />
      </>,
    );
    expect(merges.count).toBe(0);
    expect(html).toContain(`class="${buttonVariants({ variant: "ghost", size: "bar" })}"`);
  });

  // The bar draws the Windows style until the platform's promise has answered.
  it("the Windows close button takes its colours over the other controls'", () => {
    const html = renderToStaticMarkup(<WindowControls platform="windows" />);
    const control = (name: string) => new RegExp(`data-control="${name}" class="([^"]*)"`).exec(html)![1];
    expect(control("close")).toBe(cn(control("minimize"), "hover:bg-[#c42b1c] active:bg-[#c42b1c]/90"));
    expect(control("maximize")).toBe(control("minimize"));
  });

  it("merges once a caller adds classes of its own", () => {
    const html = renderToStaticMarkup(<WindowControls platform="gnome" className="hidden" />);
    expect(merges.count).toBe(1);
    expect(classesOf(html)).toBe("items-center hidden");
  });

  // The same classes the box had when every one of them went through the merger.
  it.each([
    [false, false, "display"],
    [true, false, "display"],
    [false, true, "display"],
    [true, true, "display"],
    [false, true, "visibility"],
    [true, true, "visibility"],
  ] as const)("justify %s, hide %s by %s: the controls' box keeps its classes", (justify, hide, hideMethod) => {
    const merged = cn("flex items-center", justify && "ml-auto", hide && (hideMethod === "display" ? "hidden" : "invisible"));
    expect(ownClasses(justify, hide, hideMethod).split(" ").sort()).toEqual(merged.split(" ").sort());
  });
});
