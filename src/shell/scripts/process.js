// Process plugin bindings.
(function () {
  const k = window.__KESTOVAR__;
  if (!k) return;
  const invoke = k.core.invoke;
  k.process = {
    exit: (code) => invoke("plugin:process|exit", { code: code || 0 }),
    relaunch: () => invoke("plugin:process|restart"),
  };
})();
