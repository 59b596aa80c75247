// The JSON forms of the files the store writes. In-memory files and archives
// live in the work tree, so they are written as empty records; a part's kept
// archive is a file of the project folder and is written as its reference.
import { isKeptArchive } from "./model/types";

function isInMemoryFile(value: unknown): boolean {
  if (typeof Blob !== "undefined" && value instanceof Blob) return true;
  if (value instanceof ArrayBuffer || ArrayBuffer.isView(value)) return true;
  return false;
}

function replacer(this: unknown, key: string, value: unknown): unknown {
  if (value === null || typeof value !== "object") return value;
  if (key === "file" && isKeptArchive(value)) return value;
  if (key === "file" || isInMemoryFile(value)) return {};
  return value;
}

/** Compact JSON ("project.json", "settings.json"). */
export function toCompactJson(value: unknown): string {
  return JSON.stringify(value, replacer);
}

/** JSON indented by four spaces ("session.json"). */
export function toIndentedJson(value: unknown): string {
  return JSON.stringify(value, replacer, 4);
}
