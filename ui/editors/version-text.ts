// Manifest versions are lists of whole numbers, or texts in newer manifests; the fields show and take them as text.

const DOTTED_WHOLE_NUMBERS = /^\d+(\.\d+)*$/;

/** A stored version as a field shows it: 1, 0, 0 gives "1.0.0"; a version held as text is shown as it stands. */
export function formatVersion(version: unknown): string {
  if (version === null || version === undefined) return "";
  return Array.isArray(version) ? version.join(".") : String(version);
}

/**
 * The version a typed text stands for, or null when it is not whole numbers joined by dots or
 * commas ("1.2.", "1.x" and "" are not; "1,2,3" is 1.2.3).
 */
export function parseVersionText(text: string): number[] | null {
  const trimmed = text.trim().replace(/,/g, ".");
  if (!DOTTED_WHOLE_NUMBERS.test(trimmed)) return null;
  const numbers = trimmed.split(".").map((piece) => Number(piece));
  return numbers.every(Number.isSafeInteger) ? numbers : null;
}

/**
 * What a version field stores for a typed text: the version it stands for, else the text itself,
 * so that the field always shows what is stored and packaging refuses what is not a version. A
 * manifest whose format writes versions as texts (format 3) keeps the text as typed.
 */
export function storedVersion(text: string, formatVersion?: unknown): number[] | string {
  if (writesTexts(formatVersion)) return text;
  return parseVersionText(text) ?? text;
}

/** Format 3 manifests write their versions as semantic-version texts ("1.0.0", "1.21.70"). */
export function writesTexts(formatVersion: unknown): boolean {
  return typeof formatVersion === "number" && formatVersion >= 3;
}

/** True when the version has exactly three numbers, as manifest and game versions do. */
export function isThreePartVersion(text: string): boolean {
  const version = parseVersionText(text);
  return version !== null && version.length === 3;
}
