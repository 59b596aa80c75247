"use client";
import { forwardRef, useEffect, useState } from "react";
import { TriangleAlert } from "lucide-react";
import { cn } from "./cn";
import { Input } from "./input";
import { filterOptions, isVersionText } from "./select-input-logic";

export interface SelectInputProps {
  options: string[];
  value: string;
  onChange: (value: string) => void;
  disabled?: boolean;
  className?: string;
  danger?: boolean;
  isVersionInput?: boolean;
  /** The text shown under the field while it is flagged as `danger`. */
  warning?: string;
}

const CLOSE_DELAY_MS = 200;

/** A text field that suggests the options containing what was typed (the editors' game-version picker). */
export const SelectInput = forwardRef<HTMLInputElement, SelectInputProps>(({ options, value, onChange, disabled, className, danger, isVersionInput, warning }, ref) => {
  const [text, setText] = useState(value);
  const [shown, setShown] = useState(options);
  const [open, setOpen] = useState(false);

  useEffect(() => setText(value), [value]);

  const edit = (next: string) => {
    if (isVersionInput && !isVersionText(next)) return;
    setText(next);
    onChange(next);
    setShown(filterOptions(options, next));
    setOpen(true);
  };

  const choose = (option: string) => {
    setText(option);
    onChange(option);
    setOpen(false);
  };

  return (
    <div className={cn("relative", className)}>
      <Input
        ref={ref}
        type="text"
        value={text}
        disabled={disabled}
        onChange={(event) => edit(event.target.value)}
        onFocus={() => setOpen(true)}
        onBlur={() => setTimeout(() => setOpen(false), CLOSE_DELAY_MS)}
        className={cn("border-thin border-nearly-black bg-artic-skye h-9 xl:!h-10", disabled && "bg-warm-gray", danger && "pr-9")}
      />
      {danger && <TriangleAlert className="pointer-events-none absolute right-3 top-1/2 h-4 w-4 -translate-y-1/2 text-yellow-500" />}
      {danger && warning && <p className="h-px text-xs text-yellow-500">{warning}</p>}
      {open && shown.length > 0 && (
        <ul className="absolute z-50 mt-1 max-h-[20vh] w-full overflow-y-auto border border-nearly-black bg-artic-skye shadow-md">
          {shown.map((option) => (
            <li
              key={option}
              className="cursor-pointer px-3 py-2 hover:bg-h-night-skye"
              onPointerDown={(event) => {
                event.preventDefault();
                choose(option);
              }}
            >
              {option}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
});
SelectInput.displayName = "SelectInput";
