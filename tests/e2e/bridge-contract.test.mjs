// The table of host answers through the real window: the same cases the fake bridge answers in
// ui/host/bridge-contract.test.ts.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { bridgeCases, makeKit, runBridgeCase } from "../../ui/host/bridge-contract.mjs";
import { launchApp } from "./driver.mjs";

let app;
before(async () => {
  app = await launchApp();
  await app.waitFor("return Boolean(window.__KESTOVAR_INTERNALS__)");
});
after(async () => {
  await app?.close();
});

bridgeCases.forEach((bridgeCase, index) => {
  test(bridgeCase.name, async () => {
    const answer = await app.evaluate(
      `const makeKit = ${makeKit};
       const runBridgeCase = ${runBridgeCase};
       const run = ${bridgeCase.run};
       const invoke = (...call) => window.__KESTOVAR_INTERNALS__.invoke(...call);
       return await runBridgeCase(invoke, run, args[0], makeKit);`,
      index,
    );
    assert.equal(answer.ok, true, answer.error);
    assert.deepEqual(answer.value, bridgeCase.expected);
  });
});
