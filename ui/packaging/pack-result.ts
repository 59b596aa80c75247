import { UNKNOWN_FAILURE, type HostFailure } from "@/host";

/** What every check and every pack writer answers. */
export interface PackResult {
  success: boolean;
  /** A dictionary key naming the problem (a few guards carry plain English text). */
  message?: string;
  /** A dictionary key naming the part the message is about, for its `{{type}}`. */
  type?: string;
  /** Why the host command behind it failed, told after the message. */
  failure?: HostFailure;
}

export const passed = (): PackResult => ({ success: true });

export const failed = (message: string, type?: string): PackResult => (type === undefined ? { success: false, message } : { success: false, message, type });

/** A writer's failed part: its message, and the host's reason when it named one. */
export const failedBecause = (message: string, failure: HostFailure): PackResult => (failure.reason === UNKNOWN_FAILURE.reason ? failed(message) : { ...failed(message), failure });
