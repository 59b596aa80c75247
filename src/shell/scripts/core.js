// Core bindings of the window shell: the host bridge, events, windows and paths.
(function () {
  if (window.__KESTOVAR_INTERNALS__) return;
  const facts = window.__KESTOVAR_FACTS__ || {};
  const callbacks = new Map();
  let nextCallbackId = 1;

  function isBytes(value) {
    return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  }

  // WebKit carries one large request body slowly; several smaller ones in parallel go several times faster.
  const CHUNKED_ABOVE = 8 * 1024 * 1024;
  const CHUNK_COUNT = 16;

  function asBytes(value) {
    return value instanceof ArrayBuffer ? new Uint8Array(value) : new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  }

  // Sends the bytes ahead in parallel pieces; the command then names the transfer instead of carrying them.
  async function sendAhead(bytes) {
    const transfer = crypto.randomUUID();
    const size = Math.ceil(bytes.length / CHUNK_COUNT);
    const pieces = [];
    for (let index = 0; index * size < bytes.length; index++) {
      pieces.push(bytes.subarray(index * size, Math.min(bytes.length, (index + 1) * size)));
    }
    await Promise.all(
      pieces.map(async (piece, index) => {
        const response = await fetch(`/__kestovar_ipc_chunk/${transfer}/${index}/${pieces.length}`, {
          method: "POST",
          headers: { "Content-Type": "application/octet-stream" },
          body: piece,
        });
        if (!response.ok) throw await response.text();
      }),
    );
    return transfer;
  }

  // Every command is one POST to our own scheme: JSON arguments, or raw bytes with metadata in headers.
  async function invoke(command, args, options) {
    const headers = Object.assign({}, options && options.headers);
    let body;
    if (isBytes(args)) {
      headers["Content-Type"] = "application/octet-stream";
      const bytes = asBytes(args);
      if (bytes.length > CHUNKED_ABOVE) {
        try {
          headers["Kestovar-Body-Transfer"] = await sendAhead(bytes);
        } catch (error) {
          throw String(error);
        }
        body = new Uint8Array(0);
      } else {
        body = bytes;
      }
    } else {
      headers["Content-Type"] = "application/json";
      body = JSON.stringify(args === undefined ? {} : args);
    }
    let response;
    try {
      response = await fetch("/__kestovar_ipc/" + encodeURIComponent(command), { method: "POST", headers, body });
    } catch (error) {
      throw String(error);
    }
    const type = response.headers.get("Content-Type") || "";
    if (!response.ok) throw await response.text();
    if (type.startsWith("application/octet-stream")) return await response.arrayBuffer();
    const text = await response.text();
    return text === "" ? null : JSON.parse(text);
  }

  function transformCallback(callback, once) {
    const id = nextCallbackId++;
    callbacks.set(id, { callback, once: Boolean(once) });
    return id;
  }

  function unregisterCallback(id) {
    callbacks.delete(id);
  }

  function runCallback(id, payload) {
    const entry = callbacks.get(id);
    if (!entry) return;
    if (entry.once) callbacks.delete(id);
    entry.callback(payload);
  }

  function convertFileSrc(filePath, protocol) {
    const scheme = protocol || "asset";
    return scheme + "://localhost/" + encodeURIComponent(filePath);
  }

  window.__KESTOVAR_INTERNALS__ = { invoke, transformCallback, unregisterCallback, runCallback, convertFileSrc };

  async function listen(event, handler, options) {
    const target = (options && options.target) || { kind: "Any" };
    const handlerId = transformCallback(handler);
    const eventId = await invoke("plugin:event|listen", { event, target, handler: handlerId });
    return async () => {
      unregisterCallback(handlerId);
      await invoke("plugin:event|unlisten", { event, eventId });
    };
  }

  async function once(event, handler, options) {
    let stop = null;
    stop = await listen(event, (payload) => {
      handler(payload);
      if (stop) stop();
    }, options);
    return stop;
  }

  function emit(event, payload) {
    return invoke("plugin:event|emit", { event, payload });
  }

  function emitTo(target, event, payload) {
    return invoke("plugin:event|emit_to", { target, event, payload });
  }

  const label = facts.windowLabel || "main";
  function windowCommand(command, extra) {
    return invoke("plugin:window|" + command, Object.assign({ label }, extra));
  }
  const currentWindow = {
    label,
    isMaximized: () => windowCommand("is_maximized"),
    isFullscreen: () => windowCommand("is_fullscreen"),
    isFocused: () => windowCommand("is_focused"),
    minimize: () => windowCommand("minimize"),
    toggleMaximize: () => windowCommand("toggle_maximize"),
    setFullscreen: (value) => windowCommand("set_fullscreen", { value }),
    show: () => windowCommand("show"),
    close: () => windowCommand("close"),
    startDragging: () => windowCommand("start_dragging"),
    onResized: (handler) => listen("kestovar://resize", handler, { target: { kind: "Window", label } }),
  };

  const path = {
    sep: facts.pathSep || "/",
    delimiter: facts.pathDelimiter || ":",
    resolveDirectory: (directory) => invoke("plugin:path|resolve_directory", { directory }),
    join: (...paths) => invoke("plugin:path|join", { paths }),
  };

  const app = {
    getName: () => invoke("plugin:app|name"),
    getVersion: () => invoke("plugin:app|version"),
    getShellVersion: () => invoke("plugin:app|shell_version"),
  };

  window.__KESTOVAR__ = {
    core: { invoke, transformCallback, convertFileSrc },
    event: { listen, once, emit, emitTo },
    window: { getCurrentWindow: () => currentWindow },
    webview: { getCurrentWebview: () => ({ label }) },
    path,
    menu: {},
    image: {},
    tray: {},
    app,
  };

  // Drag regions: a primary press directly on an element marked data-kestovar-drag-region (not on
  // the buttons and menus inside it) moves the window, a double press toggles maximise.
  function isDragRegion(element) {
    return Boolean(element && element.nodeType === 1 && element.hasAttribute("data-kestovar-drag-region"));
  }
  document.addEventListener("mousedown", (event) => {
    if (event.button !== 0 || !isDragRegion(event.target)) return;
    event.preventDefault();
    const command = event.detail === 2 ? "internal_toggle_maximize" : "start_dragging";
    invoke("plugin:window|" + command, { label }).catch(() => {});
  });
})();
