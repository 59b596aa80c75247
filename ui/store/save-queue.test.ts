import { describe, expect, it } from "vitest";
import { createSaveQueue } from "./save-queue";

const tick = (ms = 0) => new Promise((resolve) => setTimeout(resolve, ms));

describe("createSaveQueue", () => {
  it("folds requests made during a write into one more write of the newest state", async () => {
    let state = "a";
    const written: string[] = [];
    let active = 0;
    const queue = createSaveQueue(async () => {
      active += 1;
      expect(active).toBe(1);
      const snapshot = state;
      await tick(10);
      written.push(snapshot);
      active -= 1;
    });
    const first = queue.request();
    await tick(1);
    const folded = ["b", "c", "d"].map((next) => {
      state = next;
      return queue.request();
    });
    expect(folded[0]).toBe(folded[2]);
    await Promise.all([first, ...folded]);
    expect(written).toEqual(["a", "d"]);
    await queue.request();
    expect(written).toEqual(["a", "d", "d"]);
  });

  it("gives a failure to the requests of that write only, and goes on", async () => {
    let calls = 0;
    const queue = createSaveQueue(async () => {
      calls += 1;
      const call = calls;
      await tick(5);
      if (call === 1) throw new Error("disk full");
    });
    const failing = queue.request();
    await tick(1);
    const next = queue.request();
    await expect(failing).rejects.toThrow("disk full");
    await expect(next).resolves.toBeUndefined();
  });

  it("is idle once the folded write has ended", async () => {
    const ended: number[] = [];
    const queue = createSaveQueue(async () => {
      await tick(5);
      ended.push(Date.now());
    });
    void queue.request();
    void queue.request();
    await queue.idle();
    expect(ended).toHaveLength(2);
    await queue.idle();
  });
});
