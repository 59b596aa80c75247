// The page test's stand-in for the bundler's worker expression: the worker script is served beside the harness.
export function startZipWorker(): Worker {
  return new Worker("/zip-worker.js", { type: "module" });
}
