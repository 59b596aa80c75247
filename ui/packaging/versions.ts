// Manifest versions are written as lists of whole numbers.

/**
 * A version (list or text) as a list of whole numbers: "1.21.0-beta" and [1, 21, 0] both give
 * [1, 21, 0]. Pieces that hold no number are dropped rather than written as null.
 */
export function normalizeVersion(version: unknown): number[] {
  const text = Array.isArray(version) ? version.join(",") : String(version ?? "");
  return text
    .replace(/[^0-9.,]/g, "")
    .replace(/,/g, ".")
    .split(".")
    .filter((piece) => piece !== "")
    .map((piece) => Number.parseInt(piece, 10));
}

/**
 * True for a version that is packaged as it stands: three whole numbers, as a list or as a
 * dotted text ("1.2.0", as newer manifests have).
 */
export function isThreeNumberVersion(version: unknown): boolean {
  if (typeof version === "string") return /^\d+\.\d+\.\d+$/.test(version);
  return Array.isArray(version) && version.length === 3 && version.every((piece) => typeof piece === "number" && Number.isInteger(piece) && piece >= 0);
}

/** A dependency's `module_name` version stays a text: "1.8.0-beta" gives "1.8.0". */
export function normalizeVersionText(version: string): string {
  return version.replace(/[^0-9.,]/g, "").replace(/,/g, ".");
}
