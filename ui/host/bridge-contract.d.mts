export type ContractInvoke = (command: string, args?: unknown, options?: { headers?: Record<string, string> }) => Promise<unknown>;

export interface ContractKit {
  settle(promise: Promise<unknown>): Promise<{ ok: true; value: unknown } | { error: string }>;
  bytes(text: string): Uint8Array;
  text(buffer: ArrayBuffer | Uint8Array): string;
  writeHeaders(path: string, options?: Record<string, unknown>): { headers: Record<string, string> };
}

export interface BridgeCase {
  name: string;
  run(invoke: ContractInvoke, folder: string, kit: ContractKit): Promise<unknown>;
  expected: unknown;
}

export const bridgeCases: BridgeCase[];
export function makeKit(folder: string): ContractKit;
export function runBridgeCase(invoke: ContractInvoke, run: BridgeCase["run"], index: number, makeKit: (folder: string) => ContractKit): Promise<unknown>;
