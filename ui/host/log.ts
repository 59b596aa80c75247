// Log plugin: lines handed to the host log, and the host's log event.
import { invoke } from "./bridge";

/** The log plugin's levels; the host log keeps Info and above. */
export const HostLogLevel = {
  Trace: 1,
  Debug: 2,
  Info: 3,
  Warn: 4,
  Error: 5,
} as const;
export type HostLogLevelCode = (typeof HostLogLevel)[keyof typeof HostLogLevel];

/** The host event that carries host log records ({level, message}) to the page. */
export const LOG_EVENT = "log://log";

export interface HostLogRecord {
  level: HostLogLevelCode;
  message: string;
}

export function hostLog(level: HostLogLevelCode, message: string): Promise<void> {
  return invoke<void>("plugin:log|log", { level, message });
}
