"use client";
import { forwardRef, useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import * as PopoverPrimitive from "@radix-ui/react-popover";
import { TriangleAlert } from "lucide-react";
import { cn } from "./cn";
import { Input } from "./input";
import { filterOptions, isVersionText, nextActive } from "./select-input-logic";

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
  "aria-label"?: string;
}

/**
 * A text field that suggests the options containing what was typed (the editors' game-version picker): a
 * combobox whose list is a popover anchored to the field. The focus stays in the field; the arrows move
 * through the list, Enter takes the option, Escape or a press outside closes it.
 */
export const SelectInput = forwardRef<HTMLInputElement, SelectInputProps>(
  ({ options, value, onChange, disabled, className, danger, isVersionInput, warning, "aria-label": label }, ref) => {
    const [text, setText] = useState(value);
    const [shown, setShown] = useState(options);
    const [open, setOpen] = useState(false);
    const [active, setActive] = useState(-1);
    const field = useRef<HTMLDivElement>(null);
    const listId = useId();
    const optionId = (index: number) => `${listId}-option-${index}`;
    const expanded = open && shown.length > 0 && !disabled;

    useEffect(() => setText(value), [value]);

    const show = (next: boolean) => {
      setOpen(next);
      setActive(-1);
    };

    const edit = (next: string) => {
      if (isVersionInput && !isVersionText(next)) return;
      setText(next);
      onChange(next);
      setShown(filterOptions(options, next));
      show(true);
    };

    const choose = (option: string) => {
      setText(option);
      onChange(option);
      show(false);
    };

    const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
      if (event.key === "ArrowDown" || event.key === "ArrowUp") {
        event.preventDefault();
        if (!expanded) setOpen(true);
        setActive((current) => nextActive(current, shown.length, event.key === "ArrowDown" ? 1 : -1));
      } else if (event.key === "Enter" && expanded && active >= 0) {
        event.preventDefault();
        choose(shown[active]);
      }
    };

    return (
      <PopoverPrimitive.Root open={expanded} onOpenChange={show}>
        <div ref={field} className={cn("relative", className)}>
          <PopoverPrimitive.Anchor asChild>
            <Input
              ref={ref}
              type="text"
              role="combobox"
              aria-label={label}
              aria-autocomplete="list"
              aria-expanded={expanded}
              aria-controls={listId}
              aria-activedescendant={expanded && active >= 0 ? optionId(active) : undefined}
              value={text}
              disabled={disabled}
              onChange={(event) => edit(event.target.value)}
              onFocus={() => show(true)}
              onKeyDown={onKeyDown}
              className={cn("border-thin border-nearly-black bg-artic-skye h-9 xl:!h-10", disabled && "bg-warm-gray", danger && "pr-9")}
            />
          </PopoverPrimitive.Anchor>
          {danger && <TriangleAlert className="pointer-events-none absolute right-3 top-1/2 h-4 w-4 -translate-y-1/2 text-yellow-500" />}
          {danger && warning && <p className="h-px text-xs text-yellow-500">{warning}</p>}
          <PopoverPrimitive.Content
            align="start"
            sideOffset={4}
            // The list follows the field's typing: the focus stays in the field.
            onOpenAutoFocus={(event) => event.preventDefault()}
            onCloseAutoFocus={(event) => event.preventDefault()}
            onInteractOutside={(event) => {
              if (event.target instanceof Node && field.current?.contains(event.target)) event.preventDefault();
            }}
            className="z-50 w-[var(--radix-popover-trigger-width)] outline-none"
          >
            <ul id={listId} role="listbox" aria-label={label} className="max-h-[20vh] overflow-y-auto border border-nearly-black bg-artic-skye shadow-md">
              {shown.map((option, index) => (
                <li
                  key={option}
                  id={optionId(index)}
                  role="option"
                  aria-selected={index === active}
                  className={cn("cursor-pointer px-3 py-2 hover:bg-h-night-skye", index === active && "bg-h-night-skye")}
                  onPointerDown={(event) => {
                    event.preventDefault();
                    choose(option);
                  }}
                >
                  {option}
                </li>
              ))}
            </ul>
          </PopoverPrimitive.Content>
        </div>
      </PopoverPrimitive.Root>
    );
  },
);
SelectInput.displayName = "SelectInput";
