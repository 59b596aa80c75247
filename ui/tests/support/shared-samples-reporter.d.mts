import type { Reporter } from "vitest/node";

export default class SharedSamplesReporter implements Reporter {
  constructor(fixtures: string);
}
