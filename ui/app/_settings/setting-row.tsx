"use client";
import type { ReactNode } from "react";
import type { LucideIcon } from "lucide-react";
import { cn } from "@/kit";

/** One line of a section: the label on the left, its control against the right edge. */
export function SettingRow({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="grid grid-cols-2 items-center gap-4">
      <span>{label}</span>
      <div className="flex justify-end">{children}</div>
    </div>
  );
}

/** A 20 px icon that acts when pressed; its label names it for the keyboard and assistive technology. */
export function IconAction({
  icon: Icon,
  label,
  onPress,
  disabled,
  spinning,
  className,
}: {
  icon: LucideIcon;
  label: string;
  onPress: () => void;
  disabled?: boolean;
  spinning?: boolean;
  className?: string;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      disabled={disabled}
      onClick={onPress}
      className={cn(
        "p-1 transition-colors duration-150 hover:text-raspberry/70 active:text-raspberry focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-white disabled:cursor-not-allowed disabled:opacity-70",
        className,
      )}
    >
      <Icon className={cn("h-5 w-5", spinning && "animate-spin")} />
    </button>
  );
}
