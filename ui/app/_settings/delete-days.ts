// The retention choices of "Delete Old Projects every": five presets and a custom number of days.

export const DAY_PRESETS: readonly number[] = [1, 3, 7, 14, 30];

export function isDayPreset(days: number): boolean {
  return DAY_PRESETS.includes(days);
}

/** "1 Day", "3 Days", in the dialog's language. */
export function dayLabel(days: number, t: (key: string) => string): string {
  return `${days} ${t(days === 1 ? "settings.day" : "settings.days")}`;
}

/**
 * The days a custom entry stands for, or null when it must not reach the setting: every change runs the
 * purge at once, so only a positive whole number is taken; zero, a sign, a fraction or an exponent never is.
 */
export function parseCustomDays(text: string): number | null {
  const trimmed = text.trim();
  if (!/^\d+$/.test(trimmed)) return null;
  const days = Number(trimmed);
  return Number.isSafeInteger(days) && days > 0 ? days : null;
}
