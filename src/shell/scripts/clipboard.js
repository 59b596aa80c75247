// Clipboard plugin bindings.
(function () {
  const k = window.__KESTOVAR__;
  if (!k) return;
  const invoke = k.core.invoke;
  k.clipboardManager = {
    writeText: (text, options) => invoke("plugin:clipboard-manager|write_text", { text, label: options && options.label }),
    readText: () => invoke("plugin:clipboard-manager|read_text"),
  };
})();
