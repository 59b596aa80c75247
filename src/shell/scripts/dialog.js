// Dialog plugin bindings.
(function () {
  const k = window.__KESTOVAR__;
  if (!k) return;
  const invoke = k.core.invoke;
  k.dialog = {
    open: (options) => invoke("plugin:dialog|open", { options: options || {} }),
    save: (options) => invoke("plugin:dialog|save", { options: options || {} }),
    message: (message, options) => invoke("plugin:dialog|message", Object.assign({ message }, options)),
    ask: (message, options) => invoke("plugin:dialog|ask", Object.assign({ message }, options)),
    confirm: (message, options) => invoke("plugin:dialog|confirm", Object.assign({ message }, options)),
  };
})();
