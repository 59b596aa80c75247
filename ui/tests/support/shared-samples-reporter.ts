// Fails a run in which a test on the real samples skipped while the samples lie beside the repository: a
// suite that looks for them in the wrong place would otherwise pass on every run, CI included.
import { existsSync } from "node:fs";
import type { Reporter, TestCase } from "vitest/node";
import { SHARED_FIXTURES_ABSENT } from "./shared-fixtures";

export default class SharedSamplesReporter implements Reporter {
  private readonly skipped: string[] = [];

  constructor(private readonly fixtures: string) {}

  onTestCaseResult(testCase: TestCase): void {
    if (testCase.result().state === "skipped" && testCase.fullName.includes(SHARED_FIXTURES_ABSENT)) this.skipped.push(testCase.fullName);
  }

  onTestRunEnd(): void {
    if (this.skipped.length === 0 || !existsSync(this.fixtures)) return;
    console.error(`\nThe real samples are in ${this.fixtures}, yet these tests skipped as if they were absent:\n  ${this.skipped.join("\n  ")}\n`);
    process.exitCode = 1;
  }
}
