// The JSON forms of the files the store writes. In-memory files and archives
// live in the work tree, so they are written as empty records; a part's kept
// archive is a file of the project folder and is written as its reference.
import { reindentOffThePage } from "./json-reindent-off-page";
import { reusingJson } from "./json-reuse";
import { isKeptArchive } from "./model/types";

function isInMemoryFile(value: unknown): boolean {
  if (typeof Blob !== "undefined" && value instanceof Blob) return true;
  if (value instanceof ArrayBuffer || ArrayBuffer.isView(value)) return true;
  return false;
}

/** What a file holds for a member: in-memory files become empty records. */
export function fileReplacer(key: string, value: unknown): unknown {
  if (value === null || typeof value !== "object") return value;
  if (key === "file" && isKeptArchive(value)) return value;
  if (key === "file" || isInMemoryFile(value)) return {};
  return value;
}

/** Compact JSON ("project.json", "settings.json"). */
export function toCompactJson(value: unknown): string {
  return JSON.stringify(value, fileReplacer);
}

// The files' records: a session record holds the project, whose members are the large objects both files share.
const fileJson = reusingJson(fileReplacer);

/**
 * The compact JSON of a large record ("project.json") as UTF-8, made in slices between the page's frames; the
 * bytes of the objects that the session file's walk just before wrote are taken from it.
 */
export function toCompactJsonInSlices(value: unknown): Promise<Uint8Array> {
  return fileJson.compact(value, 1, true);
}

/**
 * JSON indented by four spaces ("session.json") as UTF-8: the compact bytes, walked anew and kept for the
 * project file's walk that follows, indented off the page's thread.
 */
export async function toIndentedJsonInSlices(value: unknown): Promise<Uint8Array> {
  return reindentOffThePage(await fileJson.compact(value, 2, false), 4);
}
