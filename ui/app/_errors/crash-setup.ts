// Error handling and crash reporting at page start. The page's own crash-report client (the SDK, the
// largest script of the page) loads once the page has painted: no first frame needs it, and until then
// the client the host's bridge injected is the page's reporter, enriched as the page's own will be.
import type { Event } from "@sentry/browser";
import { whenIdle } from "@/diagnostics/crash-sdk";
import { enrichEvent } from "./crash-enrichment";
import { installGlobalErrorListeners } from "./global-listeners";

type CrashClientModule = typeof import("./crash-client");

interface InjectedReporter {
  getClient?: () => { addEventProcessor(processor: (event: Event) => PromiseLike<Event>): void } | undefined;
}

let loaded: CrashClientModule | null = null;
let loading: Promise<CrashClientModule> | null = null;

/** Once the page is idle after its first contentful paint (or, where the browser does not tell it, after a few seconds). */
function afterFirstPaint(): Promise<void> {
  return new Promise((resolve) => {
    const done = () => void whenIdle().then(resolve);
    const fallback = setTimeout(done, 3000);
    if (typeof PerformanceObserver !== "function") return;
    const observer = new PerformanceObserver((entries) => {
      if (!entries.getEntriesByName("first-contentful-paint").length) return;
      observer.disconnect();
      clearTimeout(fallback);
      done();
    });
    observer.observe({ type: "paint", buffered: true });
  });
}

/** Sets up error handling at once and the page's own crash-report client after the first paint; once. */
export function setUpCrashReporting(): Promise<CrashClientModule> {
  if (loading) return loading;
  installGlobalErrorListeners();
  (window as unknown as { Sentry?: InjectedReporter }).Sentry?.getClient?.()?.addEventProcessor((event) => enrichEvent(event));
  loading = afterFirstPaint()
    .then(() => import("./crash-client"))
    .then((crashClient) => {
      crashClient.startPageCrashClient();
      loaded = crashClient;
      return crashClient;
    });
  return loading;
}

/** A navigation trace of the page's own client; navigations before it has loaded have none. */
export function startNavigationTrace(href: string, navigationType: string): void {
  loaded?.startNavigationTrace(href, navigationType);
}
