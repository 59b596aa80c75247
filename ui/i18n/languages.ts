export const AVAILABLE_LANGUAGES = ["en", "es", "fr"] as const;
export type LanguageCode = (typeof AVAILABLE_LANGUAGES)[number];

/** Each language's name in itself, for the settings dialog's select. */
export const LANGUAGE_LABELS: Record<LanguageCode, string> = {
  en: "English",
  es: "Español",
  fr: "Français",
};

export const DEFAULT_LANGUAGE: LanguageCode = "en";

export function isLanguageCode(code: string): code is LanguageCode {
  return (AVAILABLE_LANGUAGES as readonly string[]).includes(code);
}
