// Manifest versions are lists of whole numbers; the fields show and take them as dotted text.

const DOTTED_WHOLE_NUMBERS = /^\d+(\.\d+)*$/;

/** A stored version as a field shows it: 1, 0, 0 gives "1.0.0"; a version held as text keeps its digits and dots. */
export function formatVersion(version: unknown): string {
  if (version === null || version === undefined) return "";
  return String(version).replace(/[^0-9.,]/g, "").replace(/,/g, ".");
}

/**
 * The version a typed text stands for, or null when it is not whole numbers joined by dots
 * ("1.2.", "1.x", "" and "1,2,3" are not). A field keeps showing what was typed; only a
 * version read from a valid text is ever stored.
 */
export function parseVersionText(text: string): number[] | null {
  const trimmed = text.trim();
  if (!DOTTED_WHOLE_NUMBERS.test(trimmed)) return null;
  const numbers = trimmed.split(".").map((piece) => Number(piece));
  return numbers.every(Number.isSafeInteger) ? numbers : null;
}

/** True when the version has exactly three numbers, as game versions do. */
export function isThreePartVersion(text: string): boolean {
  const version = parseVersionText(text);
  return version !== null && version.length === 3;
}
