// Reindents compact JSON off the page's thread: the page keeps drawing while tens of megabytes are indented.
import { reindent } from "./json-reindent";

export interface ReindentRequest {
  compact: Uint8Array;
  spaces: number;
}

/** The indented bytes: the first `length` of `buffer`, which moves to the page without a copy. */
export interface ReindentAnswer {
  buffer: ArrayBuffer;
  length: number;
}

self.onmessage = (event: MessageEvent<ReindentRequest>) => {
  const indented = reindent(event.data.compact, event.data.spaces);
  const answer: ReindentAnswer = { buffer: indented.buffer as ArrayBuffer, length: indented.length };
  self.postMessage(answer, { transfer: [answer.buffer] });
};
