// The online UUID service: version-1 UUIDs, one per line, from "/api/version1/<count>".
// Its address is a build setting; empty turns it off, and UUIDs are then made here.
import { v1 as uuidv1 } from "uuid";
import { LogManager } from "@/diagnostics";

export const UUID_SERVICE_URL: string = process.env.NEXT_PUBLIC_UUID_SERVICE_URL ?? "";

/** A request gives up after this long, so a service that never answers holds no import. */
export const UUID_SERVICE_TIMEOUT_MS = 10_000;

const service = { url: UUID_SERVICE_URL, timeoutMs: UUID_SERVICE_TIMEOUT_MS };

/** Points the client at another service (tests use one on 127.0.0.1); empty turns it off. */
export function configureUuidService(url: string, timeoutMs = UUID_SERVICE_TIMEOUT_MS): void {
  service.url = url;
  service.timeoutMs = timeoutMs;
}

const UUID_LINE = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** The UUIDs the service gives for a request of `count`; none when it is off, fails or answers no UUID. */
export async function fetchServiceUUIDs(count: number): Promise<string[]> {
  if (!service.url) return [];
  try {
    const response = await fetch(`${service.url.replace(/\/+$/, "")}/api/version1/${count}`, {
      signal: AbortSignal.timeout(service.timeoutMs),
    });
    if (!response.ok) throw new Error(`The UUID service answered ${response.status}`);
    const lines = (await response.text())
      .replace(/\r/g, "")
      .split("\n")
      .map((line) => line.trim());
    return lines.filter((line) => UUID_LINE.test(line));
  } catch (error) {
    void LogManager.error("[uuid] [getUUIDs] → Error fetching UUIDs", error);
    return [];
  }
}

/** At least `count` UUIDs: the service's, topped up with version-1 UUIDs made here. */
export async function getUUIDs(count: number): Promise<string[]> {
  const uuids = await fetchServiceUUIDs(count);
  while (uuids.length < count) uuids.push(uuidv1());
  return uuids;
}
