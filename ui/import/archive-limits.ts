// What an archive may declare before anything of it is inflated. The host's extraction
// (src/zip_utils/archive_limits.h) holds the same numbers and refuses for the same reasons.

export const MAX_ENTRIES = 500_000;
export const MAX_TOTAL_BYTES = 4 * 2 ** 30;
/** An entry declaring more than `RATIO_FLOOR_BYTES` may not declare more than this many times its compressed size. */
export const MAX_ENTRY_RATIO = 500;
export const RATIO_FLOOR_BYTES = 2 ** 20;
export const MAX_DIRECTORY_BYTES = 128 * 2 ** 20;
/** A text the analysis parses (manifest, language file, skins.json and the like) is read up to this size. */
export const MAX_TEXT_BYTES = 4 * 2 ** 20;

/** Why an archive is refused; each has its sentence under "pack.errors.import.refusal". */
export type RefusalReason =
  | "not_an_archive"
  | "damaged_directory"
  | "end_records_disagree"
  | "too_many_entries"
  | "directory_too_large"
  | "too_large"
  | "entry_ratio"
  | "overlapping_entries"
  | "entry_past_data"
  | "text_too_large"
  | "text_method"
  | "entry_over_declared_size"
  | "encrypted";

export class ArchiveRefused extends Error {
  constructor(readonly reason: RefusalReason) {
    super(`The archive was refused: ${reason}`);
    this.name = "ArchiveRefused";
  }
}

/** A pack zipped inside the chosen archive that cannot be read ("unreadable_entry") or is refused. */
export class NestedArchiveRefused extends Error {
  constructor(
    readonly entry: string,
    readonly reason: RefusalReason | "unreadable_entry",
  ) {
    super(`The archive inside it, ${entry}, was refused: ${reason}`);
    this.name = "NestedArchiveRefused";
  }

  /** Whether the nested entry is no archive that can be read at all, rather than one passing a limit. */
  get unreadable(): boolean {
    return ["unreadable_entry", "not_an_archive", "damaged_directory", "end_records_disagree"].includes(this.reason);
  }
}
