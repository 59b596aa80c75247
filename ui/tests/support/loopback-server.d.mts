import type { RequestListener, Server } from "node:http";

export interface RecordedRequest {
  method: string;
  url: string;
  headers: Record<string, string | string[] | undefined>;
  body: Buffer;
}

export interface Answer {
  status?: number;
  headers?: Record<string, string>;
  body?: string | Uint8Array;
}

export const HANG: unique symbol;

export interface LocalServer {
  url: string;
  requests: RecordedRequest[];
  close(): Promise<void>;
}

export interface LoopbackServer {
  url: string;
  port: number;
  server: Server;
  close(): Promise<void>;
}

export function startLoopbackServer(listener: RequestListener): Promise<LoopbackServer>;

export function startLocalServer(handle: (request: RecordedRequest) => Answer | typeof HANG | null | undefined): Promise<LocalServer>;

export function freeLoopbackPort(): Promise<number>;
