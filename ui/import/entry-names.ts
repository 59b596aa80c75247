// Names of the entries of an imported archive or folder, and the terms the analysis reads from them.

const MAC_LEFTOVERS = ["__MACOSX/", "/._", ".DS_Store"];

/** Files macOS leaves in archives and folders; never part of a pack. */
export function isMacLeftover(name: string): boolean {
  return MAC_LEFTOVERS.some((text) => name.includes(text));
}

/**
 * An archive entry's name as the host's extraction resolves it: "/" between the segments (some Windows tools
 * store "\\"), without "." segments or empty ones between separators, so that "./a//b" names what "a/b" names.
 * A leading "/" stays (the name is refused as absolute), and so does a trailing one (the entry is a folder).
 */
export function resolvedEntryName(stored: string): string {
  const name = stored.includes("\\") ? stored.replace(/\\/g, "/") : stored;
  if (!/(^|\/)\.?(\/|$)/.test(name)) return name;
  const segments = name.split("/").filter((segment) => segment !== "" && segment !== ".");
  if (segments.length === 0) return name.startsWith("/") ? "/" : "";
  return (name.startsWith("/") ? "/" : "") + segments.join("/") + (name.endsWith("/") ? "/" : "");
}

/**
 * True when a name could address something outside the folder it is read in or written to:
 * an absolute name, a drive prefix, or a ".." segment ("/" and "\" both separate).
 */
export function leavesItsFolder(name: string): boolean {
  if (/^([\\/]|[A-Za-z]:)/.test(name)) return true;
  // Most names hold no ".." at all: only those are split, so a long list costs one search a name.
  return name.includes("..") && name.split(/[\\/]/).some((segment) => segment === "..");
}

// C0, DEL, C1 and the bidirectional controls: a newline, an escape or an override can make a name pass for another.
// eslint-disable-next-line no-control-regex -- these are the characters refused
const CONTROL_CHARACTERS = /[\u0000-\u001F\u007F-\u009F\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/;

export function hasControlCharacters(name: string): boolean {
  return CONTROL_CHARACTERS.test(name);
}

/** Why an entry was not imported; the host's extraction names the same reasons. */
export type LeftOutReason = "nul" | "control_characters" | "leads_outside" | "path_too_long" | "link" | "name_too_long" | "memory_limit" | "unknown_method";

export interface LeftOutEntry {
  name: string;
  reason: LeftOutReason;
}

export interface EntryList {
  /** The names the analysis reads, in source order. */
  names: string[];
  /** Names passed over because they would lead outside the pack or hide what they are. */
  refused: LeftOutEntry[];
}

function refusalOf(name: string): LeftOutReason | null {
  if (name.includes("\0")) return "nul";
  if (hasControlCharacters(name)) return "control_characters";
  return leavesItsFolder(name) ? "leads_outside" : null;
}

/** The entry list of the analysis: macOS leftovers dropped, unsafe names refused. */
export function buildEntryList(names: readonly string[]): EntryList {
  const list: EntryList = { names: [], refused: [] };
  for (const name of names) {
    if (isMacLeftover(name)) continue;
    const reason = refusalOf(name);
    if (reason) list.refused.push({ name, reason });
    else list.names.push(name);
  }
  return list;
}

/** The name up to its last separator ("/" or "\"); empty when it has none. */
export function containingFolder(name: string): string {
  const cut = Math.max(name.lastIndexOf("/"), name.lastIndexOf("\\"));
  return cut < 0 ? "" : name.slice(0, cut);
}

/**
 * True when `folder` stands in `name` as whole segments: at its start or after a "/", and followed by a "/" or
 * the end ("Pack" is in "Pack/x" and "A/Pack/x", not in "Pack RP/x"). "" is the top, which holds every name.
 */
export function liesInFolder(name: string, folder: string): boolean {
  if (folder === "") return true;
  for (let at = name.indexOf(folder); at >= 0; at = name.indexOf(folder, at + 1)) {
    const end = at + folder.length;
    if ((at === 0 || name[at - 1] === "/") && (end === name.length || name[end] === "/")) return true;
  }
  return false;
}

/** The last "/"-separated segment of the containing folder; empty when there is none. */
export function folderNameOf(name: string): string {
  const folder = containingFolder(name);
  return folder.slice(folder.lastIndexOf("/") + 1);
}

/** The text after the last "/" once backslashes are read as "/". */
export function lastSegment(path: string): string {
  const slashed = path.replace(/\\/g, "/");
  return slashed.slice(slashed.lastIndexOf("/") + 1);
}

/** The folder's last segment, or the archive's file name without its last extension. */
export function defaultPackName(sourcePath: string, isFolder: boolean): string {
  if (isFolder) return lastSegment(sourcePath);
  const dot = sourcePath.lastIndexOf(".");
  return dot < 0 ? "" : lastSegment(sourcePath.slice(0, dot));
}

const ART_EXTENSIONS = [".png", ".jpg", ".jpeg", ".psd"];

export function hasArtExtension(name: string): boolean {
  const lower = name.toLowerCase();
  return ART_EXTENSIONS.some((extension) => lower.endsWith(extension));
}
