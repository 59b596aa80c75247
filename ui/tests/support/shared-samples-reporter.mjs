// Fails a run in which a test on the real samples skipped while the samples lie beside the repository: a
// suite that looks for them in the wrong place would otherwise pass on every run, CI included.
import { existsSync } from "node:fs";
import { SHARED_FIXTURES_ABSENT } from "./shared-fixtures.mjs";

/** @implements {import("vitest/node").Reporter} */
export default class SharedSamplesReporter {
  /** @type {string[]} */
  skipped = [];

  /** @param {string} fixtures */
  constructor(fixtures) {
    this.fixtures = fixtures;
  }

  /** @param {import("vitest/node").TestCase} testCase */
  onTestCaseResult(testCase) {
    if (testCase.result().state === "skipped" && testCase.fullName.includes(SHARED_FIXTURES_ABSENT)) this.skipped.push(testCase.fullName);
  }

  onTestRunEnd() {
    if (this.skipped.length === 0 || !existsSync(this.fixtures)) return;
    console.error(`\nThe real samples are in ${this.fixtures}, yet these tests skipped as if they were absent:\n  ${this.skipped.join("\n  ")}\n`);
    process.exitCode = 1;
  }
}
