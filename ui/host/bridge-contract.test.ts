// The table of host answers on the fake bridge; tests/e2e/bridge-contract.test.mjs runs the same
// table through the real window.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { bridgeCases, makeKit, runBridgeCase } from "./bridge-contract.mjs";
import { type FakeBridge, installFakeBridge } from "./fake-bridge";

let bridge: FakeBridge;
beforeEach(() => {
  bridge = installFakeBridge();
});
afterEach(() => bridge.uninstall());

describe("the fake bridge answers as the host does", () => {
  it.each(bridgeCases.map((c, index) => [c.name, c, index] as const))("%s", async (_name, c, index) => {
    const invoke = (command: string, args?: unknown, options?: { headers?: Record<string, string> }) =>
      bridge.internals.invoke(command, (args ?? {}) as Record<string, unknown>, options);
    expect(await runBridgeCase(invoke, c.run, index, makeKit)).toEqual(c.expected);
  });
});
