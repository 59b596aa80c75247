// Opens an imported archive where it lies on disk: the page reads its list of entries and small texts a
// range at a time through the host, checked against the limits before anything is inflated.
import { fs, readFileRange } from "@/host";
import type { KeptArchive } from "@/store/model/types";
import type { ImportArchive } from "./archive";
import { ArchiveRefused, MAX_TEXT_BYTES } from "./archive-limits";
import { lastSegment } from "./entry-names";
import { checkArchiveLimits, readZipDirectory, readZipEntry, type ByteSource, type ZipDirectory, type ZipEntry } from "./zip-reader";

/** The file at `path` on disk, read through the host's range reads. */
export async function hostFileSource(path: string): Promise<ByteSource> {
  const { size } = await fs.stat(path);
  return { size, read: (offset, length) => readFileRange({ path, offset, length }) };
}

/** Bytes in memory as a source (tests, and content that never was on disk). */
export function memorySource(bytes: Uint8Array): ByteSource {
  return { size: bytes.length, read: async (offset, length) => bytes.subarray(offset, offset + length) };
}

const PARSED_TEXT_NAMES = ["manifest.json", "skins.json", "languages.json", "world_behavior_packs.json", "world_resource_packs.json"];

/** Whether the analysis or a part reader parses an entry of this name. */
function isParsedText(name: string): boolean {
  const own = lastSegment(name).toLowerCase();
  return own.endsWith(".lang") || PARSED_TEXT_NAMES.includes(own);
}

class SourceArchive implements ImportArchive {
  readonly names: string[] = [];
  refusal: ArchiveRefused | null = null;
  /** The last entry of each name: the one the host's extraction leaves on disk. */
  private readonly entries = new Map<string, ZipEntry>();
  private open = true;

  constructor(
    private readonly path: string,
    private readonly source: ByteSource,
    private readonly directory: ZipDirectory,
  ) {
    for (const entry of directory.entries) {
      // The host never extracts links or names holding NUL; the analysis must not count on them.
      if (entry.isLink || entry.hasNul) continue;
      if (!this.entries.has(entry.name)) this.names.push(entry.name);
      this.entries.set(entry.name, entry);
    }
  }

  async readText(name: string): Promise<string | null> {
    const entry = this.entries.get(name);
    if (!this.open || !entry || name.endsWith("/")) return null;
    try {
      if (entry.size > MAX_TEXT_BYTES) throw new ArchiveRefused("text_too_large");
      return new TextDecoder().decode(await readZipEntry(this.source, this.directory, entry));
    } catch (error) {
      if (error instanceof ArchiveRefused) this.refusal ??= error;
      throw error;
    }
  }

  keptArchive(partPath: string, leftOut: readonly string[]): KeptArchive {
    return { archivePath: this.path, entriesBelow: partPath, leftOut: [...leftOut] };
  }

  close(): void {
    this.open = false;
    this.entries.clear();
    this.names.length = 0;
  }
}

/**
 * Reads the archive's list of entries from `source` (the file at `path`); rejects with `ArchiveRefused`
 * when it is no archive, its records disagree or overlap, it passes a limit, or a text the analysis would
 * parse is larger than the cap.
 */
export async function openArchive(path: string, source: ByteSource): Promise<ImportArchive> {
  const directory = await readZipDirectory(source);
  checkArchiveLimits(directory);
  if (directory.entries.some((entry) => entry.size > MAX_TEXT_BYTES && isParsedText(entry.name))) throw new ArchiveRefused("text_too_large");
  return new SourceArchive(path, source, directory);
}

/** Opens the archive file at `path` on disk. */
export async function openImportArchive(path: string): Promise<ImportArchive> {
  return openArchive(path, await hostFileSource(path));
}
