"use client";
import { forwardRef, useImperativeHandle, useRef, useState, type InputHTMLAttributes } from "react";
import { X } from "lucide-react";
import { cn } from "./cn";

export interface InputFieldProps extends InputHTMLAttributes<HTMLInputElement> {
  label?: string;
  error?: string;
  success?: string;
  onClear?: () => void;
}

/** A labelled input with an error or success message below it. */
export const InputField = forwardRef<HTMLInputElement, InputFieldProps>(
  ({ label, error, success, onClear, type = "text", className, id, value, defaultValue, onChange, ...props }, ref) => {
    const inputRef = useRef<HTMLInputElement>(null);
    useImperativeHandle(ref, () => inputRef.current as HTMLInputElement);
    const [ownValue, setOwnValue] = useState(value ?? defaultValue ?? "");

    const clear = () => {
      setOwnValue("");
      onClear?.();
      const input = inputRef.current;
      if (!input) return;
      input.focus();
      input.dispatchEvent(new Event("change", { bubbles: true }));
    };

    const message = error || success;
    return (
      <div className="w-full space-y-1.5">
        {label && (
          <label htmlFor={id} className="text-sm font-medium text-foreground/90">
            {label}
          </label>
        )}
        <div className="relative">
          <input
            ref={inputRef}
            id={id}
            type={type}
            value={value ?? ownValue}
            onChange={onChange ?? ((event) => setOwnValue(event.target.value))}
            className={cn(
              "w-full rounded-lg border border-zinc-200 bg-white px-3 py-2 text-sm text-zinc-900 transition-all duration-200 placeholder:text-zinc-400 focus:outline-none focus:ring-2 disabled:cursor-not-allowed disabled:opacity-50 dark:text-zinc-100",
              error ? "border-destructive focus:ring-destructive/20" : "focus:border-primary focus:ring-primary/20",
              className,
            )}
            {...props}
          />
          <button type="button" onClick={clear} className="absolute right-2 top-1/2 hidden -translate-y-1/2" tabIndex={-1}>
            <X className="h-4 w-4" />
          </button>
        </div>
        {message && (
          // In the flow below the field, so it pushes what follows down instead of covering it.
          <div className={cn("rounded-b-xl p-2 text-sm", error ? "bg-[#B02441]" : "bg-green-300")}>{message}</div>
        )}
      </div>
    );
  },
);
InputField.displayName = "InputField";
