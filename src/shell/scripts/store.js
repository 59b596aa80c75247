// Store plugin bindings; no store plugin is registered, so these calls fail with "plugin store not found".
(function () {
  const k = window.__KESTOVAR__;
  if (!k) return;
  const invoke = k.core.invoke;
  const call = (command) => (args) => invoke("plugin:store|" + command, args || {});
  k.store = { load: call("load"), get: call("get"), set: call("set"), save: call("save"), keys: call("keys") };
})();
