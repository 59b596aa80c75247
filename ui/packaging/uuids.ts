// Manifest uuids: the online service hands out version-1 uuids; when it cannot be reached
// (or answers with less than asked) the missing ones are made here, of the same version.
import { v1 as uuidv1 } from "uuid";
import { isUuid } from "@/store/paths";

/** Asks the UUID service for `count` uuids; the answer may be empty texts when it is down. */
export type UuidSource = (count: number) => Promise<string[]>;

/** `count` distinct uuids: the valid ones of the service's answer first, local ones for the rest. */
export function completeUuids(answer: readonly string[], count: number): string[] {
  const uuids: string[] = [];
  for (const candidate of answer) {
    const uuid = candidate.trim().toLowerCase();
    if (uuids.length < count && isUuid(uuid) && !uuids.includes(uuid)) uuids.push(uuid);
  }
  while (uuids.length < count) {
    const local = uuidv1();
    if (!uuids.includes(local)) uuids.push(local);
  }
  return uuids;
}

/**
 * Hands out uuids for one run of a writer: a stored uuid is kept while it is valid and not yet
 * used by another manifest member of the run; anything else takes a fresh one.
 */
export class UuidPool {
  private readonly taken = new Set<string>();
  private fresh: string[] = [];

  constructor(private readonly source: UuidSource) {}

  /** Draws `count` uuids from the service for the members that will need them. */
  async prepare(count: number): Promise<void> {
    const answer = await this.source(count).catch(() => [] as string[]);
    this.fresh.push(...completeUuids(answer, count).filter((uuid) => !this.taken.has(uuid)));
  }

  /** True when a stored uuid is valid and not yet used in this run. */
  canKeep(stored: unknown): stored is string {
    return isUuid(stored) && !this.taken.has(stored.toLowerCase());
  }

  /** Marks a stored uuid as used; false when it may not be kept. */
  claim(stored: unknown): stored is string {
    if (!this.canKeep(stored)) return false;
    this.taken.add(stored.toLowerCase());
    return true;
  }

  /** The stored uuid when it may stay, else a fresh one. */
  keepOrDraw(stored: unknown): string {
    return this.claim(stored) ? stored : this.draw();
  }

  draw(): string {
    let uuid = this.fresh.shift();
    while (uuid !== undefined && this.taken.has(uuid)) uuid = this.fresh.shift();
    uuid ??= completeUuids([], 1)[0];
    this.taken.add(uuid);
    return uuid;
  }
}
