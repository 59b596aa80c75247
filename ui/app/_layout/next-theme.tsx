"use client";
import { useEffect, useState, type ReactNode } from "react";
import { ThemeProvider } from "next-themes";

/** The theme ("dark" unless "theme" in local storage says otherwise); renders nothing until mounted. */
export function NextTheme({ children }: { children: ReactNode }) {
  const [mounted, setMounted] = useState(false);
  useEffect(() => setMounted(true), []);
  if (!mounted) return null;
  return (
    <ThemeProvider attribute="class" defaultTheme="dark" enableSystem>
      {children}
    </ThemeProvider>
  );
}
