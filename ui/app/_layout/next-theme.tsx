"use client";
import { useEffect, useState, type ReactNode } from "react";
import { ThemeProvider } from "next-themes";

/** The theme ("dark" unless "theme" in local storage says otherwise); renders nothing until mounted. */
export function NextTheme({ children }: { children: ReactNode }) {
  const [mounted, setMounted] = useState(false);
  // eslint-disable-next-line react-hooks/set-state-in-effect -- the theme comes from local storage, read only after hydration
  useEffect(() => setMounted(true), []);
  if (!mounted) return null;
  return (
    <ThemeProvider attribute="class" defaultTheme="dark" enableSystem>
      {children}
    </ThemeProvider>
  );
}
