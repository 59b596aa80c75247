// The one way the tests wait: on a condition, never on a fixed time.

const POLL_MS = 100;

/**
 * Resolves with the first truthy value `condition` (sync or async) returns, looking every `every` ms;
 * after `timeout` ms it throws, naming `what` it waited for.
 */
export async function waitFor(condition, { timeout = 10000, what = "the condition", every = POLL_MS } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, every));
  }
}
