// Opens an imported archive where it lies on disk: the page reads its list of entries and small texts a
// range at a time through the host, checked against the limits before anything is inflated.
import { fs, readFileRange, unpackNestedArchives } from "@/host";
import type { KeptArchive } from "@/store/model/types";
import type { ImportArchive } from "./archive";
import { ArchiveRefused, MAX_TEXT_BYTES, NestedArchiveRefused, type RefusalReason } from "./archive-limits";
import { isMacLeftover, lastSegment, resolvedEntryName } from "./entry-names";
import { checkArchiveLimits, hostOpens, isEncrypted, onlyTheHostReads, readZipDirectory, readZipEntry, type ByteSource, type ZipDirectory, type ZipEntry } from "./zip-reader";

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

/** A pack zipped inside the archive ("*.mcpack", "*.mcworld", "*.mctemplate"), read as the folder named after it. */
const NESTED_ARCHIVE = /[^/\\]\.(mcpack|mcworld|mctemplate)$/i;

function isNestedArchive(entry: ZipEntry): boolean {
  return !entry.isLink && !entry.hasNul && NESTED_ARCHIVE.test(entry.name) && !isMacLeftover(resolvedEntryName(entry.name));
}

class SourceArchive implements ImportArchive {
  readonly names: string[] = [];
  refusal: ArchiveRefused | null = null;
  /** The last entry of each name: the one the host's extraction leaves on disk. */
  private readonly entries = new Map<string, ZipEntry>();
  private open = true;

  constructor(
    readonly path: string,
    private readonly source: ByteSource,
    private readonly directory: ZipDirectory,
    /** Removes the archive file when the import lets it go: the host wrote it for this import. */
    private readonly discard: (() => Promise<void>) | null = null,
  ) {
    for (const entry of directory.entries) {
      // The host never extracts links, names holding NUL or entries it cannot open (encrypted, another method),
      // and with two entries of one name it leaves the last it opens: the analysis must not count on the others.
      if (entry.isLink || entry.hasNul || !hostOpens(entry)) continue;
      const name = resolvedEntryName(entry.name);
      if (name === "") continue;
      if (!this.entries.has(name)) this.names.push(name);
      this.entries.set(name, entry);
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
    if (this.open) void this.discard?.().catch(() => undefined);
    this.open = false;
    this.entries.clear();
    this.names.length = 0;
  }
}

/**
 * Reads the archive's list of entries from `source` (the file at `path`); rejects with `ArchiveRefused`
 * when it is no archive, it is password-protected, its records disagree or overlap, it passes a limit, or a text the analysis would
 * parse is larger than the cap or compressed in a way only the host reads.
 */
async function readCheckedDirectory(source: ByteSource): Promise<ZipDirectory> {
  const directory = await readZipDirectory(source);
  checkArchiveLimits(directory);
  // A password-protected archive would read as no pack at all; the host refuses to extract it too.
  if (directory.entries.some((entry) => isEncrypted(entry) && !isMacLeftover(resolvedEntryName(entry.name)))) throw new ArchiveRefused("encrypted");
  if (directory.entries.some((entry) => entry.size > MAX_TEXT_BYTES && isParsedText(resolvedEntryName(entry.name)))) throw new ArchiveRefused("text_too_large");
  // Such a text would read as missing here while the host extracts it.
  if (directory.entries.some((entry) => onlyTheHostReads(entry) && isParsedText(resolvedEntryName(entry.name)))) throw new ArchiveRefused("text_method");
  return directory;
}

export async function openArchive(path: string, source: ByteSource): Promise<ImportArchive> {
  return new SourceArchive(path, source, await readCheckedDirectory(source));
}

/**
 * Opens the archive file at `path` on disk. One that holds nested packs is read from the archive the host
 * writes at `unpackedPath()` with each of them as a folder, removed again when the archive is closed; a
 * nested pack that cannot be read rejects with `NestedArchiveRefused`.
 */
export async function openImportArchive(path: string, unpackedPath: () => Promise<string>): Promise<ImportArchive> {
  const source = await hostFileSource(path);
  const directory = await readCheckedDirectory(source);
  if (!directory.entries.some(isNestedArchive)) return new SourceArchive(path, source, directory);
  const target = await unpackedPath();
  const refusal = await unpackNestedArchives({ filePath: path, targetPath: target });
  if (refusal) {
    if (!refusal.entry) throw new ArchiveRefused(refusal.reason as RefusalReason);
    throw new NestedArchiveRefused(refusal.entry, refusal.reason as NestedArchiveRefused["reason"]);
  }
  const discard = () => fs.remove(target);
  try {
    const unpacked = await hostFileSource(target);
    return new SourceArchive(target, unpacked, await readCheckedDirectory(unpacked), discard);
  } catch (error) {
    await discard().catch(() => undefined);
    throw error;
  }
}
