"use client";
import type { ReactNode } from "react";
import { cn } from "@/kit";

/** A tab's card: square, bordered, shadowed, with its heading. */
export function SettingsCard({ title, className, children }: { title: string; className?: string; children: ReactNode }) {
  return (
    <section className={cn("flex flex-col gap-4 border-thin border-nearly-black bg-night-skye p-4 text-white shadow-lg", className)}>
      <h2 className="text-2xl font-bold">{title}</h2>
      {children}
    </section>
  );
}

/** A box inside a card with a small heading. */
export function SettingsBox({ title, className, children }: { title: string; className?: string; children?: ReactNode }) {
  return (
    <div className={cn("flex flex-col gap-3 border-thin border-nearly-black bg-h-night-skye p-3", className)}>
      <h3 className="text-lg font-bold">{title}</h3>
      {children}
    </div>
  );
}
