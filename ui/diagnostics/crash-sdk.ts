// The crash-report SDK is the largest script of the page and no first frame needs it: it loads when
// something is first handed to it, once the page has nothing more urgent to do. One promise for every
// caller keeps their reports in call order.
type CrashSdk = typeof import("@sentry/browser");

let sdk: Promise<CrashSdk> | null = null;

/** Resolves when the page is idle; at once where the browser cannot tell. */
export function whenIdle(): Promise<void> {
  if (typeof requestIdleCallback !== "function") return Promise.resolve();
  return new Promise((resolve) => requestIdleCallback(() => resolve(), { timeout: 2000 }));
}

export function crashSdk(): Promise<CrashSdk> {
  sdk ??= whenIdle().then(() => import("@sentry/browser"));
  return sdk;
}
