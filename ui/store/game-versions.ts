import { getBedrockWindowsVersions, hasHostBridge } from "@/host";

export interface GameVersionOption {
  value: string;
  label: string;
}

type VersionEntry = string | { value?: unknown };

/** "1.21.50.7" → "1.21.50"; undefined when the text holds no number. */
export function normalizeVersion(text: unknown): string | undefined {
  if (typeof text !== "string") return undefined;
  const numbers = text
    .split(".")
    .map((part) => parseInt(part, 10))
    .filter((number) => !Number.isNaN(number))
    .slice(0, 3);
  return numbers.length > 0 ? numbers.join(".") : undefined;
}

/** Compares two dotted versions number by number; a missing number counts as 0. */
export function compareVersions(a: string, b: string): number {
  const left = a.split(".").map(Number);
  const right = b.split(".").map(Number);
  for (let index = 0; index < Math.max(left.length, right.length); index++) {
    const difference = (left[index] ?? 0) - (right[index] ?? 0);
    if (difference !== 0) return difference;
  }
  return 0;
}

/** The version options offered by the pickers: newest first, none above the stable version. */
export function normalizeGameVersions(entries: VersionEntry[] | null | undefined, stable?: string): GameVersionOption[] {
  if (!entries || entries.length === 0) return [];
  const stableVersion = normalizeVersion(stable);
  const versions: string[] = [];
  for (const entry of entries) {
    const version = normalizeVersion(typeof entry === "string" ? entry : entry?.value);
    if (version === undefined) continue;
    if (stableVersion !== undefined && compareVersions(version, stableVersion) > 0) continue;
    if (!versions.includes(version)) versions.push(version);
  }
  return versions.sort((a, b) => compareVersions(b, a)).map((value) => ({ value, label: value }));
}

/** The public game-versions document, read when the page runs outside the host window. */
const PUBLIC_VERSIONS_URL = process.env.NEXT_PUBLIC_GAME_VERSIONS_URL ?? "";

async function fetchPublicDocument(): Promise<GameVersionOption[] | undefined> {
  if (PUBLIC_VERSIONS_URL === "") return undefined;
  const response = await fetch(PUBLIC_VERSIONS_URL);
  if (!response.ok) return undefined;
  const document = (await response.json()) as { windows?: { stable?: string; versions?: string[] } };
  if (!document?.windows) return undefined;
  return normalizeGameVersions(document.windows.versions, document.windows.stable);
}

/** The game versions, or undefined when none could be had. */
export async function fetchGameVersions(): Promise<GameVersionOption[] | undefined> {
  if (!hasHostBridge()) return fetchPublicDocument();
  try {
    const { stable, versions } = await getBedrockWindowsVersions();
    return normalizeGameVersions(versions, stable);
  } catch {
    // The host tells why in its own log; the pickers keep the stored list.
    return undefined;
  }
}
