// Crash reporter placed into every page of the window: it captures the page's uncaught errors and its
// breadcrumbs and hands them to the host, whose client sends them on. The address is a placeholder;
// nothing leaves the page except through the host bridge.
import {
  addBreadcrumb,
  captureEvent,
  captureException,
  captureMessage,
  getClient,
  init,
  setContext,
  setTag,
  setUser,
  withScope,
} from "@sentry/browser";
// The web UI's module, shared with the page's own client; the bundle's configuration names where it lies.
import { createCrashHandOver } from "kestovar-ui/host/crash-hand-over.ts";

const placeholderDsn = "https://123456@kestovar.invalid/0";
const leftOut = new Set(["BrowserSession", "BrowserApiErrors"]);

function invoke(command, args) {
  const internals = window.__KESTOVAR_INTERNALS__;
  if (!internals) return Promise.reject(new Error("the host bridge is missing"));
  return internals.invoke(command, args);
}

const handOver = createCrashHandOver({
  envelope: (body) => invoke("plugin:sentry|envelope", typeof body === "string" ? { envelope: body } : body),
  breadcrumb: (breadcrumb) => invoke("plugin:sentry|breadcrumb", { breadcrumb }),
});

init({
  dsn: placeholderDsn,
  debug: __SENTRY_DEBUG__,
  transport: handOver.transport,
  beforeBreadcrumb: handOver.beforeBreadcrumb,
  // No release-health session in the page: the host's client tracks the one session of the application. Nor the
  // wrappers around every timer and listener callback, which each call of the page's start passes through: an
  // error thrown in such a callback is uncaught and reaches the global handlers all the same. A list would be
  // added to the defaults; the function is given them and takes these out.
  integrations: (defaults) => defaults.filter((integration) => !leftOut.has(integration.name)),
});

window.Sentry = {
  addBreadcrumb,
  captureEvent,
  captureException,
  captureMessage,
  getClient,
  setContext,
  setTag,
  setUser,
  withScope,
};
