import { forwardRef, type TextareaHTMLAttributes } from "react";
import { cn } from "./cn";
import { inputClasses } from "./input";

export const TextArea = forwardRef<HTMLTextAreaElement, TextareaHTMLAttributes<HTMLTextAreaElement>>(({ className, ...props }, ref) => (
  <textarea ref={ref} className={cn(inputClasses, className)} {...props} />
));
TextArea.displayName = "Input";
