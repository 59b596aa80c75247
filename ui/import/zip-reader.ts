// The page's ZIP reader: the end records, the list of entries and small entries of an archive on disk,
// read a range at a time. It reads an archive as the host's extraction does (src/zip_utils), so both see
// the same entries and refuse the same archives for the same reasons.
import { Inflate } from "pako";
import { ArchiveRefused, MAX_DIRECTORY_BYTES, MAX_ENTRIES, MAX_ENTRY_RATIO, MAX_TOTAL_BYTES, RATIO_FLOOR_BYTES } from "./archive-limits";
import { crc32 } from "./crc32";
import { NAMES_PER_PAUSE, pauseForFrames } from "./pauses";
import { decodeEntryName } from "./zip-names";

/** Bytes of a file: `read` gives fewer than asked only where the file ends. */
export interface ByteSource {
  readonly size: number;
  read(offset: number, length: number): Promise<Uint8Array>;
}

export interface ZipEntry {
  /** The decoded name (UTF-8, code page 437 or the Unicode Path field, as the host decodes it). */
  name: string;
  storedNameLength: number;
  flags: number;
  method: number;
  crc: number;
  compressedSize: number;
  size: number;
  localHeaderOffset: number;
  /** Made on Unix with a link's mode: the host never extracts it. */
  isLink: boolean;
  /** The stored name holds a NUL byte: the host passes it over. */
  hasNul: boolean;
}

export interface ZipDirectory {
  entries: ZipEntry[];
  fileSize: number;
  /** Where the entries' data ends. */
  directoryOffset: number;
}

const END_SIZE = 22;
const MAX_COMMENT = 0xffff;
const LOCATOR_SIZE = 20;
const ZIP64_END_SIZE = 56;
const CENTRAL_SIZE = 46;
const LOCAL_SIZE = 30;
const END_SIGNATURE = 0x06054b50;
const LOCATOR_SIGNATURE = 0x07064b50;
const ZIP64_END_SIGNATURE = 0x06064b50;
const CENTRAL_SIGNATURE = 0x02014b50;
const LOCAL_SIGNATURE = 0x04034b50;
const MAX32 = 0xffffffff;
const MAX16 = 0xffff;
const ZIP64_EXTRA = 0x0001;
const UNICODE_PATH_EXTRA = 0x7075;
const FLAG_ENCRYPTED = 1;
const FLAG_STRONG_ENCRYPTION = 1 << 6;
const FLAG_UTF8 = 1 << 11;
const FLAG_MASKED_HEADERS = 1 << 13;
const SYSTEM_UNIX = 3;

const u16 = (bytes: Uint8Array, at: number) => bytes[at] | (bytes[at + 1] << 8);
const u32 = (bytes: Uint8Array, at: number) => (u16(bytes, at) | (u16(bytes, at + 2) << 16)) >>> 0;
// Exact up to 2^53; larger values are beyond every limit, where a near value refuses alike.
const u64 = (bytes: Uint8Array, at: number) => u32(bytes, at) + u32(bytes, at + 4) * 2 ** 32;

async function readExactly(source: ByteSource, offset: number, length: number): Promise<Uint8Array | null> {
  if (offset + length > source.size) return null;
  const bytes = await source.read(offset, length);
  return bytes.length === length ? bytes : null;
}

interface DirectoryPlace {
  offset: number;
  size: number;
  entries: number;
}

/** The last end record whose comment fits in the file. */
function findEndRecord(tail: Uint8Array): number | null {
  for (let at = tail.length - END_SIZE; at >= 0; at--) {
    if (u32(tail, at) === END_SIGNATURE && at + END_SIZE + u16(tail, at + 20) <= tail.length) return at;
  }
  return null;
}

/** A classic end record's field either says what the Zip64 one says or is saturated, leaving it to that one. */
const agrees = (classic: number, saturated: number, zip64: number) => classic === saturated || classic === zip64;

async function findDirectory(source: ByteSource): Promise<DirectoryPlace> {
  if (source.size < END_SIZE) throw new ArchiveRefused("not_an_archive");
  const tailSize = Math.min(source.size, END_SIZE + MAX_COMMENT);
  const tailStart = source.size - tailSize;
  const tail = await readExactly(source, tailStart, tailSize);
  const endAt = tail ? findEndRecord(tail) : null;
  if (!tail || endAt === null) throw new ArchiveRefused("not_an_archive");
  const endOffset = tailStart + endAt;
  let place: DirectoryPlace = { offset: u32(tail, endAt + 16), size: u32(tail, endAt + 12), entries: u16(tail, endAt + 10) };
  let limit = endOffset;
  if (endOffset >= LOCATOR_SIZE) {
    const locator = await readExactly(source, endOffset - LOCATOR_SIZE, LOCATOR_SIZE);
    if (locator && u32(locator, 0) === LOCATOR_SIGNATURE) {
      const zip64Offset = u64(locator, 8);
      const zip64End = zip64Offset > endOffset - LOCATOR_SIZE ? null : await readExactly(source, zip64Offset, ZIP64_END_SIZE);
      if (!zip64End || u32(zip64End, 0) !== ZIP64_END_SIGNATURE) throw new ArchiveRefused("damaged_directory");
      const zip64: DirectoryPlace = { offset: u64(zip64End, 48), size: u64(zip64End, 40), entries: u64(zip64End, 32) };
      if (!agrees(place.offset, MAX32, zip64.offset) || !agrees(place.size, MAX32, zip64.size) || !agrees(place.entries, MAX16, zip64.entries)) {
        throw new ArchiveRefused("end_records_disagree");
      }
      place = zip64;
      limit = zip64Offset;
    }
  }
  if (place.offset > limit || place.size > limit - place.offset) throw new ArchiveRefused("damaged_directory");
  if (place.entries > MAX_ENTRIES) throw new ArchiveRefused("too_many_entries");
  if (place.size > MAX_DIRECTORY_BYTES) throw new ArchiveRefused("directory_too_large");
  return place;
}

interface ParsedExtra {
  size: number;
  compressedSize: number;
  localHeaderOffset: number;
  unicodePath: Uint8Array | null;
}

/** Reads the extra fields in `directory` from `start` to `end`; only the two it knows get views of their own. */
function applyExtraFields(directory: Uint8Array, start: number, end: number, storedName: Uint8Array, fields: ParsedExtra): void {
  let at = start;
  while (at + 4 <= end) {
    const id = u16(directory, at);
    const length = u16(directory, at + 2);
    if (at + 4 + length > end) return;
    const dataAt = at + 4;
    at += 4 + length;
    if (id !== ZIP64_EXTRA && id !== UNICODE_PATH_EXTRA) continue;
    const data = directory.subarray(dataAt, dataAt + length);
    if (id === ZIP64_EXTRA) {
      // Only the fields saturated in the record stand here, in this order.
      let field = 0;
      for (const key of ["size", "compressedSize", "localHeaderOffset"] as const) {
        if (fields[key] !== MAX32) continue;
        if (field + 8 > data.length) return;
        fields[key] = u64(data, field);
        field += 8;
      }
    } else if (id === UNICODE_PATH_EXTRA && data.length >= 5 && data[0] === 1 && u32(data, 1) === crc32(storedName)) {
      fields.unicodePath = data.subarray(5);
    }
  }
}

function parseEntries(directory: Uint8Array, declared: number): Promise<ZipEntry[]> {
  return (async () => {
    const entries: ZipEntry[] = [];
    let at = 0;
    while (at < directory.length) {
      if (entries.length === declared || at + CENTRAL_SIZE > directory.length || u32(directory, at) !== CENTRAL_SIGNATURE) {
        throw new ArchiveRefused("damaged_directory");
      }
      const nameLength = u16(directory, at + 28);
      const extraLength = u16(directory, at + 30);
      const commentLength = u16(directory, at + 32);
      const nameAt = at + CENTRAL_SIZE;
      const next = nameAt + nameLength + extraLength + commentLength;
      if (next > directory.length) throw new ArchiveRefused("damaged_directory");
      const storedName = directory.subarray(nameAt, nameAt + nameLength);
      const fields: ParsedExtra = {
        size: u32(directory, at + 24),
        compressedSize: u32(directory, at + 20),
        localHeaderOffset: u32(directory, at + 42),
        unicodePath: null,
      };
      applyExtraFields(directory, nameAt + nameLength, nameAt + nameLength + extraLength, storedName, fields);
      const flags = u16(directory, at + 8);
      const externalAttributes = u32(directory, at + 38);
      entries.push({
        name: decodeEntryName(storedName, (flags & FLAG_UTF8) !== 0, fields.unicodePath),
        storedNameLength: nameLength,
        flags,
        method: u16(directory, at + 10),
        crc: u32(directory, at + 16),
        compressedSize: fields.compressedSize,
        size: fields.size,
        localHeaderOffset: fields.localHeaderOffset,
        isLink: directory[at + 5] === SYSTEM_UNIX && ((externalAttributes >>> 16) & 0o170000) === 0o120000,
        hasNul: storedName.includes(0),
      });
      at = next;
      if (entries.length % NAMES_PER_PAUSE === 0) await pauseForFrames();
    }
    if (entries.length !== declared) throw new ArchiveRefused("damaged_directory");
    return entries;
  })();
}

/** Reads the end records and the list of entries; rejects with `ArchiveRefused` saying why it cannot. */
export async function readZipDirectory(source: ByteSource): Promise<ZipDirectory> {
  const place = await findDirectory(source);
  const bytes = await readExactly(source, place.offset, place.size);
  if (!bytes) throw new ArchiveRefused("damaged_directory");
  return { entries: await parseEntries(bytes, place.entries), fileSize: source.size, directoryOffset: place.offset };
}

/**
 * Checks the declared counts, places and sizes of the entries, in the host's order (places, the total, each
 * entry's ratio); throws `ArchiveRefused` at the first that fails.
 */
export function checkArchiveLimits(directory: ZipDirectory): void {
  if (directory.entries.length > MAX_ENTRIES) throw new ArchiveRefused("too_many_entries");
  // Each entry's local header, name and data end before the next entry begins, the last before the
  // directory: the least room a record takes, whatever its extra field holds.
  const byPlace = [...directory.entries].sort((a, b) => a.localHeaderOffset - b.localHeaderOffset);
  const end = directory.directoryOffset;
  byPlace.forEach((entry, i) => {
    const limit = i + 1 < byPlace.length ? byPlace[i + 1].localHeaderOffset : end;
    const head = LOCAL_SIZE + entry.storedNameLength;
    if (entry.localHeaderOffset > end || entry.compressedSize > end - entry.localHeaderOffset || head > end - entry.localHeaderOffset - entry.compressedSize) {
      throw new ArchiveRefused("entry_past_data");
    }
    if (entry.localHeaderOffset + head + entry.compressedSize > limit) throw new ArchiveRefused("overlapping_entries");
  });
  let total = 0;
  for (const entry of directory.entries) {
    if (entry.size > MAX_TOTAL_BYTES - total) throw new ArchiveRefused("too_large");
    total += entry.size;
  }
  for (const entry of directory.entries) {
    if (entry.size > RATIO_FLOOR_BYTES && Math.floor(entry.size / MAX_ENTRY_RATIO) > entry.compressedSize) throw new ArchiveRefused("entry_ratio");
  }
}

/** Methods this reader inflates: stored and Deflate. */
const READ_METHODS = new Set([0, 8]);
/** Methods only the host's extraction reads: bzip2, LZMA, Zstandard and XZ. */
const HOST_ONLY_METHODS = new Set([12, 14, 93, 95]);

/** Whether the entry is encrypted: its data cannot be read without a password. */
export const isEncrypted = (entry: ZipEntry) => (entry.flags & (FLAG_ENCRYPTED | FLAG_STRONG_ENCRYPTION | FLAG_MASKED_HEADERS)) !== 0;

/** Whether the host's extraction opens the entry at all: it passes over encrypted entries and other methods. */
export function hostOpens(entry: ZipEntry): boolean {
  return !isEncrypted(entry) && (READ_METHODS.has(entry.method) || HOST_ONLY_METHODS.has(entry.method));
}

/** Whether the host extracts the entry in a method this reader cannot inflate. */
export const onlyTheHostReads = (entry: ZipEntry) => HOST_ONLY_METHODS.has(entry.method);

/** Room read past the directory's name for a local extra field longer than the directory's. */
const LOCAL_EXTRA_GUESS = 64;

/**
 * The bytes of a stored or Deflate entry, inflated here: never more than it declares (more refuses the
 * archive), and its CRC-32 checked. Rejects with a plain error when the entry cannot be read.
 */
export async function readZipEntry(source: ByteSource, directory: ZipDirectory, entry: ZipEntry): Promise<Uint8Array> {
  if (isEncrypted(entry)) throw new Error("The entry is encrypted");
  if (!READ_METHODS.has(entry.method)) throw new Error(`The entry's compression method ${entry.method} is not read here`);
  const guess = Math.min(LOCAL_SIZE + entry.storedNameLength + LOCAL_EXTRA_GUESS + entry.compressedSize, directory.fileSize - entry.localHeaderOffset);
  let head = await source.read(entry.localHeaderOffset, Math.max(guess, 0));
  if (head.length < LOCAL_SIZE || u32(head, 0) !== LOCAL_SIGNATURE) throw new Error("The entry's local header is damaged");
  const dataAt = LOCAL_SIZE + u16(head, 26) + u16(head, 28);
  const dataOffset = entry.localHeaderOffset + dataAt;
  if (dataOffset > directory.fileSize || entry.compressedSize > directory.fileSize - dataOffset) throw new Error("The entry's data lies past the file");
  if (head.length < dataAt + entry.compressedSize) head = await source.read(entry.localHeaderOffset, dataAt + entry.compressedSize);
  const data = head.subarray(dataAt, dataAt + entry.compressedSize);
  const bytes = entry.method === 0 ? data : inflateBounded(data, entry.size);
  if (bytes.length > entry.size) throw new ArchiveRefused("entry_over_declared_size");
  if (bytes.length < entry.size) throw new Error("Premature end of the entry's data");
  if (crc32(bytes) !== entry.crc) throw new Error("CRC error");
  return bytes;
}

/** Inflates raw Deflate data, stopping one byte past `declared`: the caller sees the lie without the rest. */
function inflateBounded(data: Uint8Array, declared: number): Uint8Array {
  const out = new Uint8Array(declared + 1);
  let produced = 0;
  const inflate = new Inflate({ raw: true, chunkSize: 64 * 1024 });
  const full = new Error("over");
  inflate.onData = (chunk: Uint8Array) => {
    const room = out.length - produced;
    out.set(chunk.subarray(0, room), produced);
    produced += Math.min(chunk.length, room);
    if (produced === out.length) throw full;
  };
  inflate.onEnd = () => undefined;
  try {
    inflate.push(data, true);
  } catch (error) {
    if (error !== full) throw error;
  }
  if (inflate.err !== 0 && produced <= declared) throw new Error("Compressed data invalid");
  return out.subarray(0, produced);
}
