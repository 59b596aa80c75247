// Log plugin: lines handed to the host log, and the host's log event.
import { viaHost } from "./bridge";
import type { HostLogLevelName } from "./globals";

export type { HostLogLevelName } from "./globals";

/** The same levels as the host numbers them in its log records: trace 1 to error 5. */
export type HostLogLevelCode = 1 | 2 | 3 | 4 | 5;

/** The host event that carries host log records ({level, message}) to the page. */
export const LOG_EVENT = "log://log";

export interface HostLogRecord {
  level: HostLogLevelCode;
  message: string;
}

export function hostLog(level: HostLogLevelName, message: string): Promise<void> {
  return viaHost((api) => api.log[level](message));
}
