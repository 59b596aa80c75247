// Log plugin bindings: page lines into the host log.
(function () {
  const k = window.__KESTOVAR__;
  if (!k) return;
  const invoke = k.core.invoke;
  const levels = { trace: 1, debug: 2, info: 3, warn: 4, error: 5 };
  const log = {};
  for (const [name, level] of Object.entries(levels)) {
    log[name] = (message, options) => invoke("plugin:log|log", Object.assign({ level, message }, options));
  }
  k.log = log;
})();
