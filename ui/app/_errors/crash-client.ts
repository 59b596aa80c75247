// The page's own crash-report client. It sends only when NEXT_PUBLIC_SENTRY_DSN was set at build time
// (unset in this build), and only through the host's crash-report bridge. The client that the bridge
// injects into every page keeps capturing uncaught errors; it gains the same enrichment.
import {
  BrowserClient,
  Scope,
  browserTracingIntegration,
  defaultStackParser,
  getDefaultIntegrations,
  startBrowserTracingNavigationSpan,
  type Breadcrumb,
  type Event,
} from "@sentry/browser";
import { createCrashHandOver, sendCrashBreadcrumb, sendCrashEnvelope } from "@/host";
import { enrichEvent } from "./crash-enrichment";

const handOver = createCrashHandOver({ envelope: sendCrashEnvelope, breadcrumb: sendCrashBreadcrumb });

/** Hands envelopes to the host and reports 200 whatever happens, so the SDK never retries. */
export const bridgeTransport = handOver.transport;

/** Hands each breadcrumb to the host without waiting and keeps none in the page. */
export const bridgeBreadcrumb = handOver.beforeBreadcrumb;

/** Turns the hand-over on again; for tests. */
export const resetHandOver = handOver.reset;

export interface PageCrashClient {
  client: BrowserClient;
  scope: Scope;
}

/**
 * A client of its own with its own scope: the injected client stays the page's current one, so its
 * capture of uncaught errors goes on. Without an address the client sets up no capture and sends nothing.
 */
export function createPageCrashClient(dsn: string | undefined): PageCrashClient {
  const client = new BrowserClient({
    dsn,
    enabled: true,
    environment: "production",
    tracesSampleRate: 1,
    // The default personal data (user and request facts) is sent.
    dataCollection: { userInfo: true },
    debug: false,
    normalizeDepth: 10,
    maxValueLength: 1000,
    transport: bridgeTransport,
    stackParser: defaultStackParser,
    integrations: dsn ? [...getDefaultIntegrations({}).filter((integration) => integration.name !== "BrowserSession"), browserTracingIntegration()] : [],
    beforeBreadcrumb: bridgeBreadcrumb,
    beforeSend: (event) => enrichEvent(event),
  });
  const scope = new Scope();
  scope.setClient(client);
  client.init();
  return { client, scope };
}

interface SentryWindow {
  Sentry?: unknown;
}

let page: PageCrashClient | null = null;

/** Starts the page's own client once and publishes its interface as the window's `Sentry`. */
export function startPageCrashClient(dsn = process.env.NEXT_PUBLIC_SENTRY_DSN || undefined): PageCrashClient {
  if (page) return page;
  page = createPageCrashClient(dsn);
  const { client, scope: pageScope } = page;
  (window as unknown as SentryWindow).Sentry = {
    getClient: () => client,
    captureException: (error: unknown, hint?: Parameters<Scope["captureException"]>[1]) => pageScope.captureException(error, hint),
    captureMessage: (message: string) => pageScope.captureMessage(message),
    captureEvent: (event: Event) => pageScope.captureEvent(event),
    addBreadcrumb: (breadcrumb: Breadcrumb) => bridgeBreadcrumb(breadcrumb),
    setTag: (key: string, value: string) => pageScope.setTag(key, value),
    setContext: (name: string, context: Record<string, unknown> | null) => pageScope.setContext(name, context),
  };
  return page;
}

/** Opens a navigation trace at the start of every client navigation (when the client has an address). */
export function startNavigationTrace(href: string, navigationType: string): void {
  const client = page?.client;
  if (!client?.getDsn()) return;
  startBrowserTracingNavigationSpan(client, {
    name: href,
    op: "navigation",
    attributes: { "sentry.source": "url", "navigation.type": `router.${navigationType}` },
  });
}
