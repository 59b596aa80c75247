// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { useLayoutEffect } from "react";
import { cleanUp, render } from "@/tests/dom/render";
import { NextTheme } from "./next-theme";

// What the document looks like when the first content is committed, before the web view may paint it.
function ClassAtFirstCommit({ seen }: { seen: string[] }) {
  useLayoutEffect(() => {
    seen.push(`${document.documentElement.className}|${document.documentElement.style.colorScheme}`);
  }, [seen]);
  return <p>content</p>;
}

describe("NextTheme", () => {
  beforeEach(() => {
    // jsdom has no media queries; the system here prefers light colours.
    window.matchMedia = (query: string) => ({ matches: false, media: query, addListener: () => {}, removeListener: () => {} }) as unknown as MediaQueryList;
  });

  afterEach(async () => {
    await cleanUp();
    localStorage.clear();
    document.documentElement.className = "";
    document.documentElement.style.colorScheme = "";
  });

  it.each([
    ["nothing stored", null, "dark|dark"],
    ["a stored light theme", "light", "light|light"],
    ["a stored dark theme", "dark", "dark|dark"],
    ["the system's preference stored", "system", "light|light"],
  ])("puts the theme's class on the document before its first content can be painted, with %s", async (_, stored, expected) => {
    if (stored) localStorage.setItem("theme", stored);
    document.documentElement.className = stored === "light" || stored === "system" ? "dark" : "light";
    const seen: string[] = [];
    await render(
      <NextTheme>
        <ClassAtFirstCommit seen={seen} />
      </NextTheme>,
    );
    expect(seen[0]).toBe(expected);
    expect(document.documentElement.className).toBe(expected.split("|")[0]);
  });
});
