import type { ReactNode } from "react";
import { cn } from "@/kit";

/** The editors' field look: artic-skye while the part can be edited, warm-gray while not. */
export function fieldClass(active: boolean): string {
  return cn("h-9 rounded-none border-2 border-nearly-black py-0 text-white dark:text-white", active ? "bg-artic-skye" : "bg-warm-gray");
}

/** A field's label above it: inactive-gray while the part cannot be edited. */
export function FieldLabel({ text, active = true, className, children }: { text: string; active?: boolean; className?: string; children: ReactNode }) {
  return (
    <label className={cn("flex min-w-0 flex-col gap-1", className)}>
      <span className={cn("text-xs font-bold", active ? "text-white" : "text-inactive-gray")}>{text}</span>
      {children}
    </label>
  );
}
