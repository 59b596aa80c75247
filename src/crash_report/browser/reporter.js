// Crash reporter placed into every page of the window: it captures the page's uncaught errors and its
// breadcrumbs and hands them to the host, whose client sends them on. The address is a placeholder;
// nothing leaves the page except through the host bridge.
import {
  addBreadcrumb,
  captureEvent,
  captureException,
  captureMessage,
  createTransport,
  getClient,
  getDefaultIntegrations,
  init,
  setContext,
  setTag,
  setUser,
  withScope,
} from "@sentry/browser";

const placeholderDsn = "https://123456@kestovar.invalid/0";
const ipcPath = "/__kestovar_ipc/";
let handOverOn = true;

function invoke(command, args) {
  const internals = window.__KESTOVAR_INTERNALS__;
  if (!internals) return Promise.reject(new Error("the host bridge is missing"));
  return internals.invoke(command, args);
}

function switchOff(what, error) {
  if (!handOverOn) return;
  handOverOn = false;
  console.error("Crash reporter: handing " + what + " to the host failed; reporting is off.", error);
}

// Reports 200 to the SDK whatever happens, so it never retries or backs off.
function bridgeTransport(options) {
  return createTransport(options, async (request) => {
    if (handOverOn) {
      const body = request.body;
      try {
        await invoke("plugin:sentry|envelope", typeof body === "string" ? { envelope: body } : body);
      } catch (error) {
        switchOff("an envelope", error);
      }
    }
    return { statusCode: 200 };
  });
}

function isIpcUrl(url) {
  return typeof url === "string" && (url.includes(ipcPath) || url.startsWith("ipc:"));
}

// Hands each breadcrumb to the host without waiting and keeps none in the page.
function bridgeBreadcrumb(breadcrumb) {
  const data = breadcrumb && breadcrumb.data;
  if (handOverOn && !(data && isIpcUrl(data.url))) {
    invoke("plugin:sentry|breadcrumb", { breadcrumb }).catch((error) => switchOff("a breadcrumb", error));
  }
  return null;
}

init({
  dsn: placeholderDsn,
  debug: __SENTRY_DEBUG__,
  transport: bridgeTransport,
  beforeBreadcrumb: bridgeBreadcrumb,
  // No release-health session in the page: the host's client tracks the one session of the application.
  integrations: getDefaultIntegrations({}).filter((integration) => integration.name !== "BrowserSession"),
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
