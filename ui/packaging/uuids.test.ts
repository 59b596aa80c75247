import { describe, expect, it, vi } from "vitest";
import { completeUuids, UuidPool } from "./uuids";

const V1 = /^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;
const A = "6b9e7c3a-1d2e-11ee-be56-0242ac120002";
const B = "7c0f8d4b-1d2e-11ee-be56-0242ac120002";

describe("completeUuids", () => {
  it.each<[string, string[], number]>([
    ["the service is down (two empty texts)", ["", ""], 2],
    ["the service answered fewer", [A], 3],
    ["the service answered garbage", ["not-a-uuid", "<html>"], 2],
    ["the service repeated itself", [A, A], 2],
  ])("%s: as many distinct valid uuids as asked", (_, answer, count) => {
    const uuids = completeUuids(answer, count);
    expect(uuids).toHaveLength(count);
    expect(new Set(uuids).size).toBe(count);
    for (const uuid of uuids) expect(uuid === A || V1.test(uuid)).toBe(true);
  });

  it("takes the service's uuids first, in order, and no more than asked", () => {
    expect(completeUuids([` ${A.toUpperCase()}\r`, B, A], 1)).toEqual([A]);
    expect(completeUuids([A, B], 2)).toEqual([A, B]);
  });
});

describe("UuidPool", () => {
  it("keeps valid stored uuids once and replaces empty, invalid and repeated ones", async () => {
    const source = vi.fn(async () => [A, B]);
    const pool = new UuidPool(source);
    await pool.prepare(2);
    const stored = pool.keepOrDraw("0f8e7a6b-5c4d-4e3f-8a1b-2c3d4e5f6a7b");
    expect(stored).toBe("0f8e7a6b-5c4d-4e3f-8a1b-2c3d4e5f6a7b");
    expect(pool.keepOrDraw(stored)).toBe(A);
    expect(pool.keepOrDraw("")).toBe(B);
    const local = pool.keepOrDraw("nope");
    expect(local).toMatch(V1);
    expect(source).toHaveBeenCalledWith(2);
  });

  it("makes local uuids when the service rejects", async () => {
    const pool = new UuidPool(async () => {
      throw new Error("offline");
    });
    await pool.prepare(2);
    expect([pool.draw(), pool.draw()].every((uuid) => V1.test(uuid))).toBe(true);
  });

  it("does not hand out a fresh uuid that a stored member already uses", async () => {
    const pool = new UuidPool(async () => [A, B]);
    expect(pool.claim(A)).toBe(true);
    await pool.prepare(2);
    expect(pool.draw()).toBe(B);
  });
});
