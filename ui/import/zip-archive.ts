// The ZIP reader behind an imported archive. The page runs it in a worker (zip-worker.ts); where
// there are no workers it runs on the calling thread.
import JSZip from "jszip";
import { PACK_FILE_NAME, PACK_FILE_TYPE, type ArchiveProgress, type ImportArchive } from "./archive";
import { leavesItsFolder } from "./entry-names";

/** The generated archive is gathered into blobs of about this size, so its pieces never pile up. */
const BLOB_PIECE_BYTES = 32 * 1024 * 1024;

interface StoredEntry {
  object: JSZip.JSZipObject;
  /** The entry's compressed data as the reader holds it; copying it keeps the bytes unread until written. */
  data: unknown;
}

function storedData(object: JSZip.JSZipObject): unknown {
  return (object as unknown as { _data: unknown })._data;
}

export class ZipArchive implements ImportArchive {
  readonly names: string[] = [];
  private readonly entries = new Map<string, StoredEntry>();

  private constructor(zip: JSZip) {
    zip.forEach((_relative, object) => {
      // The reader resolves ".." in file names; the analysis must see the name as stored.
      const name = object.unsafeOriginalName ?? object.name;
      if (this.entries.has(name)) return;
      this.names.push(name);
      this.entries.set(name, { object, data: storedData(object) });
    });
  }

  /** Reads an archive; rejects when the bytes are not a ZIP archive the reader can open. */
  static async load(bytes: Uint8Array): Promise<ZipArchive> {
    return new ZipArchive(await JSZip.loadAsync(bytes, { createFolders: false }));
  }

  async readText(name: string): Promise<string | null> {
    const entry = this.entries.get(name);
    if (!entry || entry.object.dir) return null;
    return new TextDecoder().decode(await entry.object.async("uint8array"));
  }

  async packFile(partPath: string, leftOut: readonly string[], onProgress?: ArchiveProgress): Promise<File> {
    const pack = new JSZip();
    for (const [name, entry] of this.entries) {
      if (entry.object.dir || !name.startsWith(partPath)) continue;
      if (leftOut.some((text) => name.includes(text))) continue;
      const inner = name.replace(partPath, "");
      if (inner === "" || leavesItsFolder(inner)) continue;
      pack.file(inner, entry.data as Uint8Array, {
        binary: true,
        createFolders: false,
        date: entry.object.date,
        unixPermissions: entry.object.unixPermissions,
        dosPermissions: entry.object.dosPermissions,
      });
    }
    const pieces = await generateStored(pack, onProgress);
    return new File(pieces, PACK_FILE_NAME, { type: PACK_FILE_TYPE });
  }

  close(): void {
    this.entries.clear();
    this.names.length = 0;
  }
}

/** Generates the archive with stored entries, gathered into blobs as it streams. */
function generateStored(pack: JSZip, onProgress?: ArchiveProgress): Promise<Blob[]> {
  return new Promise((resolve, reject) => {
    const pieces: Blob[] = [];
    let chunks: Uint8Array[] = [];
    let gathered = 0;
    const gather = () => {
      if (chunks.length > 0) pieces.push(new Blob(chunks as BlobPart[]));
      chunks = [];
      gathered = 0;
    };
    let lastPercent = -1;
    pack
      .generateInternalStream({ type: "uint8array", compression: "STORE", streamFiles: false })
      .on("data", (chunk: Uint8Array, metadata: JSZip.JSZipMetadata) => {
        chunks.push(chunk);
        gathered += chunk.length;
        if (gathered >= BLOB_PIECE_BYTES) gather();
        const percent = Math.floor(metadata.percent);
        if (onProgress && percent !== lastPercent) onProgress((lastPercent = percent));
      })
      .on("error", reject)
      .on("end", () => {
        gather();
        resolve(pieces);
      })
      .resume();
  });
}
