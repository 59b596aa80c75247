import { describe, expect, it } from "vitest";
import { fuzzSeeds, mutate, randomOf, readAsTheImportDoes } from "./fixtures/archive-fuzz";

describe("the page's archive reader under mutated archives", () => {
  it("gives only its own refusals and read errors, for a fixed sequence of inputs", async () => {
    const seeds = await fuzzSeeds();
    const random = randomOf(2412);
    const findings: string[] = [];
    for (let i = 0; i < 1500; i++) {
      const input = mutate(random, seeds);
      await readAsTheImportDoes(input).catch((error: unknown) => findings.push(`input ${i}: ${String(error)}`));
    }
    expect(findings).toEqual([]);
  });
});
