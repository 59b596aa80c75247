"use client";
import { forwardRef, type ComponentPropsWithoutRef, type ElementRef } from "react";
import * as CheckboxPrimitive from "@radix-ui/react-checkbox";
import { Check, Minus } from "lucide-react";
import { cn } from "./cn";

export type CheckboxProps = ComponentPropsWithoutRef<typeof CheckboxPrimitive.Root>;

/** A 40 px box that turns raspberry when checked; Space toggles it, as a checkbox button does. */
export const Checkbox = forwardRef<ElementRef<typeof CheckboxPrimitive.Root>, CheckboxProps>(({ className, ...props }, ref) => (
  <CheckboxPrimitive.Root
    ref={ref}
    className={cn(
      "group flex h-10 w-10 shrink-0 items-center justify-center border-[6px] border-nearly-black ring-offset-background transition-colors",
      "data-[state=checked]:bg-raspberry data-[state=checked]:text-white data-[state=indeterminate]:bg-raspberry data-[state=indeterminate]:text-white",
      "aria-[invalid=true]:border-destructive aria-[invalid=true]:data-[state=checked]:bg-destructive",
      "disabled:cursor-not-allowed disabled:opacity-50",
      className,
    )}
    {...props}
  >
    <CheckboxPrimitive.Indicator className="flex items-center justify-center">
      {props.checked === "indeterminate" ? <Minus className="h-4 w-4" /> : <Check className="h-4 w-4" />}
    </CheckboxPrimitive.Indicator>
  </CheckboxPrimitive.Root>
));
Checkbox.displayName = "Checkbox";
