// File-system plugin bindings.
(function () {
  const k = window.__KESTOVAR__;
  if (!k) return;
  const invoke = k.core.invoke;
  const call = (command, args) => invoke("plugin:fs|" + command, args);
  function withBody(command, path, bytes, options) {
    return invoke("plugin:fs|" + command, bytes, {
      headers: { path: encodeURIComponent(path), options: JSON.stringify(options || {}) },
    });
  }
  k.fs = {
    exists: (path, options) => call("exists", { path, options }),
    mkdir: (path, options) => call("mkdir", { path, options }),
    create: (path, options) => call("create", { path, options }),
    readFile: async (path, options) => new Uint8Array(await call("read_file", { path, options })),
    readTextFile: async (path, options) => {
      const answer = await call("read_text_file", { path, options });
      return typeof answer === "string" ? answer : new TextDecoder().decode(answer);
    },
    writeFile: (path, data, options) => withBody("write_file", path, data, options),
    writeTextFile: (path, text, options) => withBody("write_text_file", path, new TextEncoder().encode(text), options),
    remove: (path, options) => call("remove", { path, options }),
    rename: (oldPath, newPath, options) => call("rename", { oldPath, newPath, options }),
    readDir: (path, options) => call("read_dir", { path, options }),
    stat: (path, options) => call("stat", { path, options }),
  };
})();
