// Operating-system plugin bindings: facts injected at page start, the locale by command.
(function () {
  const k = window.__KESTOVAR__;
  if (!k) return;
  const facts = (window.__KESTOVAR_FACTS__ && window.__KESTOVAR_FACTS__.os) || {};
  k.os = {
    platform: () => facts.platform,
    arch: () => facts.arch,
    version: () => facts.version,
    type: () => facts.type,
    family: () => facts.family,
    eol: () => facts.eol,
    exeExtension: () => facts.exeExtension,
    locale: () => k.core.invoke("plugin:os|locale"),
    hostname: () => k.core.invoke("plugin:os|hostname"),
  };
})();
