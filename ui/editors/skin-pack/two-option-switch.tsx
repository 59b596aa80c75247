"use client";

import { cn } from "@/kit";

export interface TwoOptionSwitchProps {
  option1: string;
  option2: string;
  /** The chosen label; empty shows the first. */
  value: string;
  onChange: (label: string) => void;
  classNameButtons?: string;
  classNameContainer?: string;
}

/** Two labelled halves with a highlight that slides under the chosen one. */
export function TwoOptionSwitch({ option1, option2, value, onChange, classNameButtons, classNameContainer }: TwoOptionSwitchProps) {
  const second = value === option2;
  return (
    <div role="radiogroup" className={cn("relative grid h-10 w-full grid-cols-2 border-thin border-nearly-black bg-nearly-black", classNameContainer)}>
      <span aria-hidden="true" className={cn("absolute inset-y-0 left-0 w-1/2 bg-ocean-blue transition-transform duration-150", second && "translate-x-full")} />
      {[option1, option2].map((option, index) => {
        const chosen = index === 1 ? second : !second;
        return (
          <button
            key={index}
            type="button"
            role="radio"
            aria-checked={chosen}
            onClick={() => onChange(option)}
            className={cn("relative z-10 text-sm font-bold", index === 1 && "border-l-thin border-nearly-black", chosen ? "text-white" : "text-inactive-gray", classNameButtons)}
          >
            {option}
          </button>
        );
      })}
    </div>
  );
}
