"use client";
import { forwardRef, type ReactNode } from "react";
import { Checkbox as AriaCheckbox, type CheckboxProps as AriaCheckboxProps } from "react-aria-components";
import { Check, Minus } from "lucide-react";
import { cn } from "./cn";

export interface CheckboxProps extends Omit<AriaCheckboxProps, "children" | "className"> {
  children?: ReactNode;
  className?: string;
}

/** A label holding a 40 px box and then its text; the box turns raspberry when selected. */
export const Checkbox = forwardRef<HTMLLabelElement, CheckboxProps>(({ children, className, ...props }, ref) => (
  <AriaCheckbox ref={ref} {...props} className={({ isDisabled }) => cn("group flex items-center gap-2", isDisabled && "cursor-not-allowed opacity-70", className)}>
    {({ isSelected, isIndeterminate, isInvalid, isFocusVisible, isDisabled }) => (
      <>
        <div
          className={cn(
            "flex h-10 w-10 shrink-0 items-center justify-center border-[6px] border-nearly-black transition-colors",
            (isSelected || isIndeterminate) && "bg-raspberry text-white",
            isInvalid && "border-destructive",
            isInvalid && isSelected && "bg-destructive",
            isFocusVisible && "focus-ring",
            isDisabled && "opacity-50",
          )}
        >
          {isIndeterminate ? <Minus className="h-4 w-4" /> : isSelected ? <Check className="h-4 w-4" /> : null}
        </div>
        {children}
      </>
    )}
  </AriaCheckbox>
));
Checkbox.displayName = "Checkbox";
