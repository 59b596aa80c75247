// Messages between the page and the archive worker. Every request carries an id; its answer and its
// progress reports carry the same id.

export type ZipRequest =
  | { id: number; kind: "open"; bytes: Uint8Array }
  | { id: number; kind: "read"; archive: number; name: string }
  | { id: number; kind: "pack"; archive: number; partPath: string; leftOut: string[] }
  | { id: number; kind: "close"; archive: number };

export type ZipAnswer =
  | { id: number; kind: "opened"; archive: number; names: string[] }
  | { id: number; kind: "text"; text: string | null }
  | { id: number; kind: "packed"; file: File }
  | { id: number; kind: "closed" }
  | { id: number; kind: "progress"; percent: number }
  | { id: number; kind: "failed"; message: string };
