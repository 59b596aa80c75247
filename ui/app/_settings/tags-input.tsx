"use client";
import { forwardRef, useState, type ClipboardEvent, type HTMLAttributes, type KeyboardEvent } from "react";
import { X } from "lucide-react";
import { Badge, cn, Input } from "@/kit";
import { useTranslator } from "@/app-store";
import { tagKeyOutcome, withoutTag, withPasted, withTag } from "./tags-input-rules";

export interface TagsInputProps extends Omit<HTMLAttributes<HTMLDivElement>, "dir" | "onChange" | "defaultValue"> {
  value: readonly string[];
  onValueChange: (value: string[]) => void;
  placeholder?: string;
  maxItems?: number;
  minItems?: number;
  dir?: "ltr" | "rtl";
}

/** A list of names as tags followed by a field that adds to it: Enter adds, paste splits, keys walk the tags. */
export const TagsInput = forwardRef<HTMLDivElement, TagsInputProps>(
  ({ value, onValueChange, placeholder, maxItems = Infinity, minItems = 0, className, dir = "ltr", ...props }, ref) => {
    const t = useTranslator();
    const [activeIndex, setActiveIndex] = useState(-1);
    const [inputValue, setInputValue] = useState("");
    const inputDisabled = value.length >= maxItems;
    const removeDisabled = value.length <= minItems;

    const publish = (next: readonly string[]) => {
      if (next !== value) onValueChange([...next]);
    };
    const remove = (text: string) => publish(withoutTag(value, text, minItems));

    const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
      // The page's own shortcuts never see keys typed here.
      event.stopPropagation();
      const field = event.currentTarget;
      if (event.key === "Enter") {
        if (inputValue.trim() === "") return;
        event.preventDefault();
        publish(withTag(value, inputValue, maxItems));
        setInputValue("");
        return;
      }
      const start = field.selectionStart ?? 0;
      const end = field.selectionEnd ?? 0;
      const outcome = tagKeyOutcome(event.key, {
        count: value.length,
        active: activeIndex,
        rtl: dir === "rtl",
        caretAtStart: start === 0,
        fieldClears: start === 0 && end === field.value.length,
      });
      if (!outcome) return;
      if (outcome.remove !== undefined) {
        const next = withoutTag(value, value[outcome.remove], minItems);
        if (next === value) return;
        publish(next);
      }
      setActiveIndex(outcome.active);
    };

    const onPaste = (event: ClipboardEvent<HTMLInputElement>) => {
      event.preventDefault();
      publish(withPasted(value, event.clipboardData.getData("text"), maxItems));
      setInputValue("");
    };

    return (
      <div ref={ref} dir={dir} className={cn("flex flex-wrap items-center gap-1 p-1", className)} {...props}>
        {value.map((item, index) => (
          <Badge
            key={item}
            variant="secondary"
            data-active={index === activeIndex || undefined}
            className={cn(
              "flex items-center gap-1 bg-artic-skye px-2 py-1 text-xs font-normal text-white hover:bg-berry-blue",
              index === activeIndex && "ring-2 ring-white",
              removeDisabled && "opacity-50",
            )}
          >
            <span>{item}</span>
            <button
              type="button"
              aria-label={t("settings.removeAuthor", { name: item })}
              aria-roledescription={t("settings.removeAuthorButton")}
              disabled={removeDisabled}
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => remove(item)}
              className="disabled:cursor-not-allowed"
            >
              <span className="sr-only">{t("settings.removeAuthor", { name: item })}</span>
              <X className="h-4 w-4 hover:stroke-red-500" />
            </button>
          </Badge>
        ))}
        <Input
          aria-label="input tag"
          value={inputValue}
          placeholder={placeholder}
          disabled={inputDisabled}
          onChange={(event) => {
            if (activeIndex === -1) setInputValue(event.target.value);
          }}
          onKeyDown={onKeyDown}
          onPaste={onPaste}
          onMouseDown={() => setActiveIndex(-1)}
          className={cn("h-8 min-w-[8rem] flex-1 border-0 px-1 shadow-none focus-visible:ring-0", activeIndex !== -1 && "caret-transparent")}
        />
      </div>
    );
  },
);
TagsInput.displayName = "TagsInput";
