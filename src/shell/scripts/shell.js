// Shell plugin bindings, and links that target a new window opened with the desktop's handler.
(function () {
  const k = window.__KESTOVAR__;
  if (!k) return;
  k.shell = { open: (path, openWith) => k.core.invoke("plugin:shell|open", { path, with: openWith }) };
  const external = /^(https?:\/\/|mailto:|tel:)/i;
  document.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0) return;
    const link = event.target && event.target.closest ? event.target.closest("a") : null;
    if (!link || link.target !== "_blank" || !external.test(link.href)) return;
    event.preventDefault();
    k.shell.open(link.href).catch(() => {});
  });
})();
