// The hand-over of crash reports to the host's crash-report client, for both reporters of the page: the one the
// host injects into every page (src/crash_report/browser/reporter.js) and the page's own client. Envelopes and
// breadcrumbs go to the host; the first failed hand-over switches it off, and the SDK never sees a failure.
import { createTransport, type Breadcrumb } from "@sentry/browser";

type TransportOptions = Parameters<typeof createTransport>[0];

export interface CrashSenders {
  envelope: (body: string | Uint8Array) => Promise<unknown>;
  breadcrumb: (breadcrumb: Record<string, unknown>) => Promise<unknown>;
}

export interface CrashHandOver {
  /** The SDK's transport: reports 200 whatever happens, so the SDK never retries or backs off. */
  transport: (options: TransportOptions) => ReturnType<typeof createTransport>;
  /** The SDK's beforeBreadcrumb: hands each breadcrumb over without waiting and keeps none in the page. */
  beforeBreadcrumb: (breadcrumb: Breadcrumb) => null;
  /** Turns the hand-over on again; for tests. */
  reset: () => void;
}

// Requests of the host's own IPC would report themselves for ever.
function isHostIpcUrl(url: unknown): boolean {
  return typeof url === "string" && (url.includes("/__kestovar_ipc/") || url.startsWith("ipc:"));
}

export function createCrashHandOver(send: CrashSenders): CrashHandOver {
  let on = true;
  const switchOff = (what: string, error: unknown) => {
    if (!on) return;
    on = false;
    console.error(`Crash report: handing ${what} to the host failed; the hand-over is off.`, error);
  };
  return {
    transport: (options) =>
      createTransport(options, async (request) => {
        if (on) {
          try {
            await send.envelope(request.body);
          } catch (error) {
            switchOff("an envelope", error);
          }
        }
        return { statusCode: 200 };
      }),
    beforeBreadcrumb: (breadcrumb) => {
      if (on && !isHostIpcUrl(breadcrumb.data?.url)) {
        send.breadcrumb(breadcrumb as Record<string, unknown>).catch((error: unknown) => switchOff("a breadcrumb", error));
      }
      return null;
    },
    reset: () => {
      on = true;
    },
  };
}
