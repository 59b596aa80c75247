"use client";

import type { ReactNode } from "react";
import { cn } from "@/kit";

export interface ToggleButtonProps {
  isActive: boolean;
  onChange: (active: boolean) => void;
  text: string;
  icon?: ReactNode;
  classNameButton?: string;
  disabled?: boolean;
}

/** A full-width switch button: filled while on, clear while off. */
export function ToggleButton({ isActive, onChange, text, icon, classNameButton, disabled }: ToggleButtonProps) {
  return (
    <button
      type="button"
      aria-pressed={isActive}
      disabled={disabled}
      onClick={() => onChange(!isActive)}
      className={cn(
        "flex min-h-10 w-full items-center justify-center gap-1.5 border-thin border-nearly-black px-1 text-sm font-bold leading-tight transition-colors [&>svg]:h-[18px] [&>svg]:w-[18px] [&>svg]:shrink-0",
        isActive ? "bg-ocean-blue text-white" : "bg-transparent text-inactive-gray hover:bg-white/5",
        disabled && "pointer-events-none opacity-40",
        classNameButton,
      )}
    >
      {icon}
      {/* A long label wraps rather than losing its end. */}
      <span className="min-w-0 break-words text-center">{text}</span>
    </button>
  );
}
