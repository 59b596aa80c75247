// Updater plugin bindings. Download progress comes back through a channel: a page callback the host names
// "__CHANNEL__:<id>" and calls once per download event, in order.
(function () {
  const k = window.__KESTOVAR__;
  if (!k) return;
  const invoke = k.core.invoke;
  k.updater = {
    check: (options) => invoke("plugin:updater|check", options || {}),
    downloadAndInstall: (rid, onEvent, options) => {
      const channel = "__CHANNEL__:" + k.core.transformCallback(onEvent || (() => {}));
      return invoke("plugin:updater|download_and_install", Object.assign({ rid, onEvent: channel }, options));
    },
  };
})();
