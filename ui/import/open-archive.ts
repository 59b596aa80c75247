// Opens an imported archive: in the archive worker when the platform has workers, so the page stays
// responsive while large archives are read; otherwise on this thread.
import type { ArchiveProgress, ImportArchive } from "./archive";
import { startZipWorker } from "./start-zip-worker";
import type { ZipAnswer, ZipRequest } from "./zip-worker-protocol";

type Pending = { resolve: (answer: ZipAnswer) => void; reject: (error: Error) => void; onProgress?: ArchiveProgress };
type RequestBody = ZipRequest extends infer R ? (R extends ZipRequest ? Omit<R, "id"> : never) : never;

class ZipWorkerClient {
  private worker: Worker | null = null;
  private readonly pending = new Map<number, Pending>();
  private nextId = 1;

  request(body: RequestBody, transfer: Transferable[] = [], onProgress?: ArchiveProgress): Promise<ZipAnswer> {
    const worker = this.started();
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, onProgress });
      worker.postMessage({ ...body, id } as ZipRequest, transfer);
    });
  }

  private started(): Worker {
    if (this.worker) return this.worker;
    const worker = startZipWorker();
    worker.onmessage = (event: MessageEvent<ZipAnswer>) => this.receive(event.data);
    worker.onerror = (event) => this.stop(new Error(`The archive worker stopped: ${event.message}`));
    this.worker = worker;
    return worker;
  }

  private receive(answer: ZipAnswer): void {
    const waiting = this.pending.get(answer.id);
    if (!waiting) return;
    if (answer.kind === "progress") {
      waiting.onProgress?.(answer.percent);
      return;
    }
    this.pending.delete(answer.id);
    if (answer.kind === "failed") waiting.reject(new Error(answer.message));
    else waiting.resolve(answer);
  }

  /** A worker that failed is dropped with everything it held; the next request starts a new one. */
  private stop(error: Error): void {
    this.worker?.terminate();
    this.worker = null;
    for (const waiting of this.pending.values()) waiting.reject(error);
    this.pending.clear();
  }
}

const client = new ZipWorkerClient();

class WorkerArchive implements ImportArchive {
  constructor(
    private readonly handle: number,
    readonly names: readonly string[],
  ) {}

  async readText(name: string): Promise<string | null> {
    const answer = await client.request({ kind: "read", archive: this.handle, name });
    return answer.kind === "text" ? answer.text : null;
  }

  async packFile(partPath: string, leftOut: readonly string[], onProgress?: ArchiveProgress): Promise<File> {
    const answer = await client.request({ kind: "pack", archive: this.handle, partPath, leftOut: [...leftOut] }, [], onProgress);
    if (answer.kind !== "packed") throw new Error("The archive worker gave no part archive");
    return answer.file;
  }

  close(): void {
    void client.request({ kind: "close", archive: this.handle }).catch(() => undefined);
  }
}

/**
 * Reads the bytes as a ZIP archive; rejects with the reader's error when they are not one.
 * The bytes are handed over to the worker: the caller's array is empty afterwards.
 */
export async function openImportArchive(bytes: Uint8Array): Promise<ImportArchive> {
  // The ZIP reader is loaded only here, so the page's own code never carries it.
  if (typeof Worker === "undefined") return (await import("./zip-archive")).ZipArchive.load(bytes);
  const answer = await client.request({ kind: "open", bytes }, [bytes.buffer as ArrayBuffer]);
  if (answer.kind !== "opened") throw new Error("The archive worker did not open the archive");
  return new WorkerArchive(answer.archive, answer.names);
}
