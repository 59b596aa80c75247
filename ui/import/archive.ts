// An imported archive held in memory while it is analysed and its parts are read.

/** Progress of a long archive step, from 0 to 100. */
export type ArchiveProgress = (percent: number) => void;

export interface ImportArchive {
  /** Entry names in the archive's order; folder entries are included and end with "/". */
  readonly names: readonly string[];
  /** The text of a file entry, decoded as UTF-8; null when the archive has no file entry of that name. */
  readText(name: string): Promise<string | null>;
  /**
   * The file entries whose names begin with `partPath` and contain none of the `leftOut` texts,
   * under their names without `partPath`, as an archive "pack.zip" of stored entries.
   */
  packFile(partPath: string, leftOut: readonly string[], onProgress?: ArchiveProgress): Promise<File>;
  /** Lets the archive go; it cannot be read afterwards. */
  close(): void;
}

export const PACK_FILE_NAME = "pack.zip";
export const PACK_FILE_TYPE = "application/zip";
