// Updater plugin bindings.
(function () {
  const k = window.__KESTOVAR__;
  if (!k) return;
  const invoke = k.core.invoke;
  k.updater = {
    check: (options) => invoke("plugin:updater|check", options || {}),
    downloadAndInstall: (rid, onEvent, options) => {
      const onEventId = k.core.transformCallback(onEvent || (() => {}));
      return invoke("plugin:updater|download_and_install", Object.assign({ rid, onEvent: onEventId }, options));
    },
  };
})();
