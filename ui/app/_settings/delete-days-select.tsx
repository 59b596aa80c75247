"use client";
import { useEffect, useState } from "react";
import { cn, Input, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/kit";
import { useTranslator } from "@/app-store";
import { DAY_PRESETS, dayLabel, isDayPreset, parseCustomDays } from "./delete-days";

const CUSTOM = "custom";

export interface DeleteDaysSelectProps {
  value: number;
  onChange: (days: number) => void;
  disabled?: boolean;
  className?: string;
}

export const daySelectClasses = "h-10 border-thin border-nearly-black bg-night-skye text-white";

/**
 * The presets and "Custom" with its number field. A custom number takes effect once it is finished
 * (Enter or leaving the field) and only when it is a positive whole number; until then the value in
 * effect stays.
 */
export function DeleteDaysSelect({ value, onChange, disabled, className }: DeleteDaysSelectProps) {
  const t = useTranslator();
  const [customChosen, setCustomChosen] = useState(!isDayPreset(value));
  const [text, setText] = useState(isDayPreset(value) ? "" : String(value));
  const [refused, setRefused] = useState(false);

  useEffect(() => {
    const preset = isDayPreset(value);
    // eslint-disable-next-line react-hooks/set-state-in-effect -- a value from outside replaces the one being typed
    setCustomChosen(!preset);
    setText(preset ? "" : String(value));
    setRefused(false);
  }, [value]);

  const choose = (choice: string) => {
    if (choice === CUSTOM) {
      setCustomChosen(true);
      return;
    }
    setCustomChosen(false);
    setText("");
    setRefused(false);
    onChange(Number(choice));
  };

  const commit = () => {
    if (text.trim() === "") return;
    const days = parseCustomDays(text);
    setRefused(days === null);
    if (days !== null && days !== value) onChange(days);
  };

  return (
    <div className={cn("flex w-48 flex-col", className)}>
      <Select value={customChosen ? CUSTOM : String(value)} onValueChange={choose} disabled={disabled}>
        <SelectTrigger className={daySelectClasses} aria-label={t("settings.deleteOldProjectsEvery")}>
          <SelectValue />
        </SelectTrigger>
        <SelectContent className="border-thin border-nearly-black bg-night-skye text-white">
          {DAY_PRESETS.map((days) => (
            <SelectItem key={days} value={String(days)}>
              {dayLabel(days, t)}
            </SelectItem>
          ))}
          <SelectItem value={CUSTOM}>{t("settings.customDay")}</SelectItem>
        </SelectContent>
      </Select>
      {customChosen && (
        <>
          <Input
            type="number"
            inputMode="numeric"
            min={1}
            step={1}
            value={text}
            disabled={disabled}
            placeholder={t("settings.customDay")}
            aria-label={t("settings.customDay")}
            aria-invalid={refused}
            onChange={(event) => {
              setText(event.target.value);
              setRefused(false);
            }}
            onKeyDown={(event) => {
              if (event.key === "Enter") commit();
            }}
            onBlur={commit}
            className="mt-2 h-10 border-thin border-nearly-black bg-h-night-skye text-white"
          />
          {refused && (
            <p role="alert" className="mt-1 text-sm text-red-300">
              {t("settings.customDaysRefused")}
            </p>
          )}
        </>
      )}
    </div>
  );
}
