// Manifest versions: lists of whole numbers, or the semantic-version texts newer manifests write
// ("1.0.0", "2.0.0-alpha"). A text the manifest's format takes is written as it stands.

const SEMANTIC_VERSION = /^(0|[1-9]\d*)\.(0|[1-9]\d*)\.(0|[1-9]\d*)(-[0-9A-Za-z-]+(\.[0-9A-Za-z-]+)*)?(\+[0-9A-Za-z-]+(\.[0-9A-Za-z-]+)*)?$/;

/** Where a version stands in a manifest: a header member, or a module's version. */
export type VersionMember = "version" | "min_engine_version" | "base_game_version" | "module";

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
 * True for three whole numbers, as a list or as a dotted text ("1.2.0"): a version that every
 * format takes, as a list where the format takes no text.
 */
export function isThreeNumberVersion(version: unknown): boolean {
  if (typeof version === "string") return /^\d+\.\d+\.\d+$/.test(version);
  return Array.isArray(version) && version.length === 3 && version.every((piece) => typeof piece === "number" && Number.isInteger(piece) && piece >= 0);
}

/**
 * True for a semantic-version text that a manifest of this format takes in this member: format 3
 * takes texts everywhere; earlier formats only for the pack's own and its modules' versions.
 */
export function isTextVersionOf(version: unknown, formatVersion: unknown, member: VersionMember): boolean {
  if (typeof version !== "string" || !SEMANTIC_VERSION.test(version)) return false;
  return (typeof formatVersion === "number" && formatVersion >= 3) || member === "version" || member === "module";
}

/** True for a version that packages: a text its format takes, or three whole numbers. */
export function isPackagedVersion(version: unknown, formatVersion: unknown, member: VersionMember): boolean {
  return isTextVersionOf(version, formatVersion, member) || isThreeNumberVersion(version);
}

/** The version as it is written into a manifest of this format: a text it takes as it stands, else a list. */
export function writtenVersion(version: unknown, formatVersion: unknown, member: VersionMember): number[] | string {
  return isTextVersionOf(version, formatVersion, member) ? (version as string) : normalizeVersion(version);
}
