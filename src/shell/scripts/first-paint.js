// Reports the page's first paint to the host log, so that start-up can be measured without automation.
(function () {
  const log = window.__KESTOVAR__ && window.__KESTOVAR__.log;
  const started = (window.__KESTOVAR_FACTS__ || {}).processStart;
  if (!log || !started || typeof PerformanceObserver !== "function") return;
  const observer = new PerformanceObserver((entries) => {
    const paint = entries.getEntriesByName("first-contentful-paint")[0];
    if (!paint) return;
    observer.disconnect();
    const paintedAt = performance.timeOrigin + paint.startTime;
    const message =
      `[startup] first paint ${Math.round(paintedAt - started)} ms after the process started ` +
      `(navigation began at ${Math.round(performance.timeOrigin - started)} ms); painted at ${Math.round(paintedAt)}`;
    log.info(message).catch(() => {});
  });
  observer.observe({ type: "paint", buffered: true });
})();
