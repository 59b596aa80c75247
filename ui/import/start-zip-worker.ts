// Starts the archive worker; the bundler finds the worker's script from this expression.
export function startZipWorker(): Worker {
  return new Worker(new URL("./zip-worker.ts", import.meta.url), { type: "module" });
}
