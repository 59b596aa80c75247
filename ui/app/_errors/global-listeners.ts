import { recordUIError } from "./report";

let installed = false;

/** Records every uncaught error and unhandled rejection of the page; once per document. */
export function installGlobalErrorListeners(target: Window = window): void {
  if (installed) return;
  installed = true;
  target.addEventListener("error", (event) => {
    recordUIError("[GlobalErrorHandler] Unhandled error", event.error ?? new Error(event.message));
  });
  target.addEventListener("unhandledrejection", (event) => {
    recordUIError("[GlobalErrorHandler] Unhandled promise rejection", event.reason ?? new Error("Unknown promise rejection"));
  });
}
