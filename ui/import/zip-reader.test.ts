import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import en from "@/i18n/dictionaries/en.json";
import * as limits from "./archive-limits";
import { ArchiveRefused, type RefusalReason } from "./archive-limits";
import { zipOf } from "./fixtures/layouts";
import { deflated, HOSTILE_ARCHIVES, largeManifest, rawZip, stored, zerosEntry, type RawEntry } from "./fixtures/hostile-archives";
import { memorySource, openArchive } from "./open-archive";
import type { ByteSource } from "./zip-reader";

/** A source that counts what it was asked for. */
function counted(bytes: Uint8Array): ByteSource & { readBytes: number } {
  const source = memorySource(bytes);
  const counting = {
    size: source.size,
    readBytes: 0,
    read: (offset: number, length: number) => {
      counting.readBytes += Math.min(length, Math.max(source.size - offset, 0));
      return source.read(offset, length);
    },
  };
  return counting;
}

async function refusalOf(bytes: Uint8Array): Promise<RefusalReason | "opened"> {
  try {
    await openArchive("/d/x.zip", memorySource(bytes));
    return "opened";
  } catch (error) {
    if (error instanceof ArchiveRefused) return error.reason;
    throw error;
  }
}

const MANIFEST = stored("manifest.json", "{}");

/** An archive whose two entries' records are changed after they are written. */
const withRecords = (change: (records: Array<[RawEntry, number]>) => Array<[RawEntry, number]>) =>
  rawZip([MANIFEST, stored("a.txt", "aaaa")], (offsets) =>
    change([
      [MANIFEST, offsets[0]],
      [stored("a.txt", "aaaa"), offsets[1]],
    ]),
  );

describe("the page's archive reader refuses before inflating anything", () => {
  it.each(HOSTILE_ARCHIVES.map((hostile) => [hostile.name, hostile] as const))("%s", async (_name, hostile) => {
    const bytes = hostile.make();
    expect(bytes.length).toBeLessThan(12 * 2 ** 20);
    const source = counted(bytes);
    await expect(openArchive(`/d/${hostile.file}`, source)).rejects.toMatchObject({ reason: hostile.reason });
    // The end records and the list of entries only.
    expect(source.readBytes).toBeLessThan(256 * 1024);
  });

  it.each<[string, Uint8Array, RefusalReason]>([
    ["no end record", new TextEncoder().encode("PK\u0003\u0004 this is not really an archive"), "not_an_archive"],
    ["a record reaching past the data", withRecords(([first, [entry, at]]) => [first, [{ ...entry, data: new Uint8Array(4000) }, at]]), "entry_past_data"],
    ["two records over the same bytes", withRecords(([first, [entry]]) => [first, [entry, first[1]]]), "overlapping_entries"],
    [
      "a record the end record does not count",
      (() => {
        const bytes = rawZip([MANIFEST, stored("a.txt", "aaaa")]);
        bytes[bytes.length - 12] = 1; // the end record's total: 1 of the 2 records
        return bytes;
      })(),
      "damaged_directory",
    ],
    ["a manifest of 5 MiB", largeManifest(), "text_too_large"],
    // The host extracts these; the page would read the manifest as missing and put defaults in its place.
    ...[12, 14, 93, 95].map((method): [string, Uint8Array, RefusalReason] => [
      `a manifest compressed with method ${method}`,
      rawZip([{ ...stored("BP/manifest.json", "{}"), method }, stored("BP/a.txt", "a")]),
      "text_method",
    ]),
    ["an entry of 2 MiB declaring 600 times its compressed size", rawZip([{ ...stored("x.bin", "0123"), size: 2 * 2 ** 20, data: new Uint8Array(3000) }]), "entry_ratio"],
  ])("%s", async (_name, bytes, reason) => {
    expect(await refusalOf(bytes)).toBe(reason);
  });

  it("opens what passes every limit: a real-sized world of several entries", async () => {
    const archive = await openArchive("/d/w.mcworld", memorySource(rawZip([MANIFEST, zerosEntry("db/000001.ldb", 1), stored("level.dat", "l")])));
    expect(archive.names).toEqual(["manifest.json", "db/000001.ldb", "level.dat"]);
  });
});

describe("reading a text", () => {
  it("refuses an entry that inflates past its declared size, marking the archive refused", async () => {
    const lying = { ...deflated("texts/en_US.lang", new Uint8Array(2 ** 20).fill(0x41)), size: 1000 };
    const archive = await openArchive("/d/x.zip", memorySource(rawZip([MANIFEST, lying])));
    await expect(archive.readText("texts/en_US.lang")).rejects.toMatchObject({ reason: "entry_over_declared_size" });
    expect(archive.refusal?.reason).toBe("entry_over_declared_size");
  });

  it("reads a stored and a deflated text, and fails plainly on a damaged one without refusing the archive", async () => {
    const text = "pack.name=Moon\n".repeat(50);
    const damaged = { ...deflated("b.lang", new TextEncoder().encode(text)), crc: 1 };
    const archive = await openArchive("/d/x.zip", memorySource(rawZip([stored("a.lang", text), deflated("c.lang", new TextEncoder().encode(text)), damaged])));
    expect([await archive.readText("a.lang"), await archive.readText("c.lang")]).toEqual([text, text]);
    await expect(archive.readText("b.lang")).rejects.toThrow("CRC error");
    expect(archive.refusal).toBeNull();
    expect(await archive.readText("missing.lang")).toBeNull();
  });

  it("reads the last of two entries of one name: the one the host's extraction leaves on disk", async () => {
    const archive = await openArchive("/d/x.zip", memorySource(rawZip([stored("manifest.json", '{"first":1}'), stored("manifest.json", '{"last":1}')])));
    expect(archive.names).toEqual(["manifest.json"]);
    expect(await archive.readText("manifest.json")).toBe('{"last":1}');
  });

  it("passes over the entries the host's extraction cannot open, as it does: a later copy in another method", async () => {
    const archive = await openArchive(
      "/d/x.zip",
      memorySource(rawZip([stored("manifest.json", '{"first":1}'), { ...stored("manifest.json", '{"last":1}'), method: 9 }, { ...stored("other.txt", "x"), method: 99 }])),
    );
    expect(archive.names).toEqual(["manifest.json"]);
    expect(await archive.readText("manifest.json")).toBe('{"first":1}');
  });

  it("reads what the common writer makes", async () => {
    const archive = await openArchive("/d/x.zip", memorySource(await zipOf({ "a/manifest.json": "{}", "a/texts/en_US.lang": "pack.name=A" }, undefined, { folders: true })));
    expect(archive.names).toContain("a/texts/en_US.lang");
    expect(await archive.readText("a/texts/en_US.lang")).toBe("pack.name=A");
  });
});

describe("names, as the host decodes them", () => {
  const named = (name: Uint8Array, flags = 0): Uint8Array => {
    const placeholder = "n".repeat(name.length);
    const bytes = rawZip([stored(placeholder, "x")]);
    const encoded = new TextEncoder().encode(placeholder);
    for (let at = 0; at <= bytes.length - encoded.length; at++) {
      if (encoded.every((byte, i) => bytes[at + i] === byte)) bytes.set(name, at);
    }
    // The flags of the local and the central record.
    if (flags)
      for (let at = 0; at + 4 < bytes.length; at++) {
        const signature = bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24);
        if (signature === 0x04034b50) bytes[at + 7] |= flags >> 8;
        if (signature === 0x02014b50) bytes[at + 9] |= flags >> 8;
      }
    return bytes;
  };

  it.each<[string, number[], number, string]>([
    ["code page 437 without the UTF-8 flag", [0x80, 0x81, 0xe1, 0xff], 0, "Çüß\u00a0"],
    ["UTF-8 with the flag", [0x64, 0xc3, 0xa9, 0x6a, 0xc3, 0xa0], 1 << 11, "déjà"],
    ["invalid UTF-8 with the flag, each bad byte replaced", [0x63, 0x61, 0x66, 0xe9, 0x20, 0xc3, 0xa9, 0xe9], 1 << 11, "caf\ufffd é\ufffd"],
  ])("%s", async (_name, stored, flags, expected) => {
    const archive = await openArchive("/d/x.zip", memorySource(named(new Uint8Array(stored), flags)));
    expect(archive.names).toEqual([expected]);
  });
});

describe("the same limits and reasons as the host's extraction", () => {
  const header = readFileSync(new URL("../../src/zip_utils/archive_limits.h", import.meta.url), "utf8");

  it("has the host's numbers", () => {
    const number = (name: string) => {
      const found = header.match(new RegExp(`${name} = ([^;]+);`));
      expect(found, name).not.toBeNull();
      const text = found![1].replace(/std::uint64_t\{(\d+)\}/g, "$1");
      const shift = text.match(/^\(?(\d+)\s*<<\s*(\d+)\)?$/);
      return shift ? Number(shift[1]) * 2 ** Number(shift[2]) : Number(text);
    };
    expect([number("max_entries"), number("max_total_bytes"), number("max_entry_ratio"), number("ratio_floor_bytes"), number("max_directory_bytes")]).toEqual([
      limits.MAX_ENTRIES,
      limits.MAX_TOTAL_BYTES,
      limits.MAX_ENTRY_RATIO,
      limits.RATIO_FLOOR_BYTES,
      limits.MAX_DIRECTORY_BYTES,
    ]);
  });

  it("tells the user, in English, the host's own reason", () => {
    const hostReasons = Object.fromEntries([...header.matchAll(/const char\* (\w+) = "([^"]+)";/g)].map((match) => [match[1], match[2]]));
    expect(Object.keys(hostReasons).length).toBeGreaterThan(5);
    const refusal = en.pack.errors.import.refusal as Record<string, string>;
    for (const [reason, text] of Object.entries(hostReasons)) expect(refusal[reason], reason).toBe(text);
  });
});
