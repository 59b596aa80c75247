"use client";
import { useEffect, useLayoutEffect, useState, type ReactNode } from "react";
import { ThemeProvider, useTheme } from "next-themes";

const SCHEMES = ["light", "dark"];
const DEFAULT_THEME = "dark";

/**
 * The theme's class on the document in the commit that shows the first content. The provider sets it in an
 * effect of its own, which the web view may run only after painting that content in the light colours; it
 * sets the same class again then. It mirrors the provider's handling of `attribute="class"` with its default
 * themes and colour schemes, and changes with the provider's options below.
 */
function ThemeClassBeforePaint() {
  const { resolvedTheme, themes } = useTheme();
  useLayoutEffect(() => {
    if (!resolvedTheme) return;
    const root = document.documentElement;
    root.classList.remove(...themes);
    root.classList.add(resolvedTheme);
    root.style.colorScheme = SCHEMES.includes(resolvedTheme) ? resolvedTheme : DEFAULT_THEME;
  }, [resolvedTheme, themes]);
  return null;
}

/** The theme ("dark" unless "theme" in local storage says otherwise); renders nothing until mounted. */
export function NextTheme({ children }: { children: ReactNode }) {
  const [mounted, setMounted] = useState(false);
  // eslint-disable-next-line react-hooks/set-state-in-effect -- the theme comes from local storage, read only after hydration
  useEffect(() => setMounted(true), []);
  if (!mounted) return null;
  return (
    <ThemeProvider attribute="class" defaultTheme={DEFAULT_THEME} enableSystem>
      <ThemeClassBeforePaint />
      {children}
    </ThemeProvider>
  );
}
