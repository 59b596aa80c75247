// The indented text of a large record made in a worker, so that the page's frames do not share its thread with
// tens of megabytes of indentation; where no worker runs (or it fails), the page makes it in slices.
import { reindentInSlices } from "./json-reindent";
import type { ReindentAnswer, ReindentRequest } from "./json-reindent.worker";

function inWorker(request: ReindentRequest): Promise<Uint8Array> {
  const worker = new Worker(new URL("./json-reindent.worker.ts", import.meta.url), { type: "module" });
  return new Promise<Uint8Array>((resolve, reject) => {
    worker.onmessage = (event: MessageEvent<ReindentAnswer>) => resolve(new Uint8Array(event.data.buffer, 0, event.data.length));
    worker.onerror = (event) => {
      event.preventDefault();
      reject(new Error(event.message));
    };
    worker.onmessageerror = () => reject(new Error("the worker's answer could not be read"));
    // The compact bytes may be those kept for the project file's walk: they are copied, not moved.
    worker.postMessage(request);
  }).finally(() => worker.terminate());
}

/** The UTF-8 bytes of `JSON.stringify(value, replacer, spaces)` from those of `JSON.stringify(value, replacer)`. */
export async function reindentOffThePage(compact: Uint8Array, spaces: number): Promise<Uint8Array> {
  if (typeof Worker === "undefined") return reindentInSlices(compact, spaces);
  try {
    return await inWorker({ compact, spaces });
  } catch {
    return reindentInSlices(compact, spaces);
  }
}
