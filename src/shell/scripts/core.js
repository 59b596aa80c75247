// Core bindings of the window shell: the host bridge, events, windows and paths.
(function () {
  if (window.__KESTOVAR__) return;
  const facts = window.__KESTOVAR_FACTS__ || {};
  const callbacks = new Map();
  let nextCallbackId = 1;

  function isBytes(value) {
    return value instanceof ArrayBuffer || ArrayBuffer.isView(value);
  }

  // WebKit carries a request body in 8 KiB steps and holds this thread while it sends it; larger bodies go
  // through the page's file extension instead, a piece at a time, and the command names them by a token.
  const SENT_AHEAD_ABOVE = 256 * 1024;

  function asBytes(value) {
    return value instanceof ArrayBuffer ? new Uint8Array(value) : new Uint8Array(value.buffer, value.byteOffset, value.byteLength);
  }

  function fileExtension() {
    const files = window.__KESTOVAR_FILES__;
    if (!files) throw "the page cannot exchange files with the host";
    return files;
  }

  // Hands the bytes to the host ahead of their command; gives the token the command names them by.
  function sendAhead(bytes) {
    const files = fileExtension();
    return new Promise((resolve, reject) =>
      files.put(
        bytes.length,
        (piece, offset, length) => new Uint8Array(piece, 0, length).set(bytes.subarray(offset, offset + length)),
        resolve,
        (error) => reject(String(error)),
      ),
    );
  }

  // The bytes of a file the host sent the page for this answer, gathered piece by piece.
  function takeFile(token) {
    const files = fileExtension();
    return new Promise((resolve, reject) => {
      let bytes = new Uint8Array(0);
      files.take(
        token,
        (piece, offset, length, size) => {
          if (bytes.length !== size) bytes = new Uint8Array(size);
          bytes.set(new Uint8Array(piece, 0, length), offset);
        },
        (length) => resolve(length === bytes.length ? bytes.buffer : bytes.slice(0, length).buffer),
        (error) => reject(String(error)),
      );
    });
  }

  // A large JSON answer, which the host sent as a file of its text.
  function takeJson(token) {
    const files = fileExtension();
    return new Promise((resolve, reject) => files.takeJson(token, resolve, (error) => reject(String(error))));
  }

  // A large text answer, which the host sent as a file.
  function takeText(token) {
    const files = fileExtension();
    return new Promise((resolve, reject) => files.takeText(token, resolve, (error) => reject(String(error))));
  }

  // A folder listing arrives compact: one kind code per entry, then each name after a NUL (no name holds one);
  // the page sees an entry object per name.
  function expandListing(listing) {
    const parts = listing.split("\0");
    const kinds = parts[0];
    const entries = new Array(parts.length - 1);
    for (let i = 1; i < parts.length; i++) {
      const kind = kinds[i - 1];
      entries[i - 1] = { name: parts[i], isDirectory: kind === "d", isFile: kind === "f", isSymlink: kind === "l" };
    }
    return entries;
  }

  // Commands leave in the order they were called, also when an earlier one's body is still being sent ahead:
  // the host runs the writes of one path in the order they arrive.
  let previousSent = Promise.resolve();

  // Every command is one POST to our own scheme: JSON arguments, or raw bytes with metadata in headers.
  async function hostInvoke(command, args, options) {
    const headers = Object.assign({}, options && options.headers);
    let body;
    let ahead = null;
    if (isBytes(args)) {
      headers["Content-Type"] = "application/octet-stream";
      const bytes = asBytes(args);
      if (bytes.length > SENT_AHEAD_ABOVE) {
        ahead = sendAhead(bytes);
        body = new Uint8Array(0);
      } else {
        body = bytes;
      }
    } else {
      headers["Content-Type"] = "application/json";
      body = JSON.stringify(args === undefined ? {} : args);
    }
    const before = previousSent;
    let sent;
    previousSent = new Promise((resolve) => (sent = resolve));
    let response;
    try {
      try {
        if (ahead) headers["Kestovar-Body-Transfer"] = await ahead;
        await before;
        response = fetch("/__kestovar_ipc/" + encodeURIComponent(command), { method: "POST", headers, body });
      } finally {
        before.then(sent);
      }
      response = await response;
    } catch (error) {
      throw String(error);
    }
    const type = response.headers.get("Content-Type") || "";
    if (!response.ok) throw await response.text();
    if (type.startsWith("application/octet-stream")) return await response.arrayBuffer();
    if (type.startsWith("application/vnd.kestovar.file+json")) {
      const answer = await response.json();
      if (answer.listing) return expandListing(await takeText(answer.file));
      return answer.json ? await takeJson(answer.file) : await takeFile(answer.file);
    }
    if (type.startsWith("application/vnd.kestovar.listing")) return expandListing(await response.text());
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

  // A stand-in for the host (the page's tests) may have put its own command sender in place; the callbacks,
  // addresses and API here are these scripts' own either way.
  const standIn = window.__KESTOVAR_INTERNALS__;
  const invoke = (standIn && standIn.invoke) || hostInvoke;
  window.__KESTOVAR_INTERNALS__ = { invoke, transformCallback, unregisterCallback, runCallback, convertFileSrc };

  async function listen(event, handler, options) {
    const target = (options && options.target) || { kind: "Any" };
    const handlerId = transformCallback(handler);
    const eventId = await invoke("plugin:event|listen", { event, target, handler: handlerId });
    let listening = true;
    return async () => {
      if (!listening) return;
      listening = false;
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
    internalToggleMaximize: () => windowCommand("internal_toggle_maximize"),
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
  // the buttons and menus inside it) moves the window once the pointer moves with the button held, and a
  // double press toggles maximise. The move waits for that motion: the window manager's move grabs the
  // pointer, and a grab taken at the first press would take the second press of a double click.
  const DRAG_THRESHOLD_PX = 4;
  let pressedAt = null;
  function isDragRegion(element) {
    return Boolean(element && element.nodeType === 1 && element.hasAttribute("data-kestovar-drag-region"));
  }
  document.addEventListener("mousedown", (event) => {
    pressedAt = null;
    if (event.button !== 0 || !isDragRegion(event.target)) return;
    event.preventDefault();
    if (event.detail === 2) currentWindow.internalToggleMaximize().catch(() => {});
    else pressedAt = { x: event.screenX, y: event.screenY };
  });
  document.addEventListener("mousemove", (event) => {
    if (pressedAt === null) return;
    if ((event.buttons & 1) === 0) {
      pressedAt = null;
      return;
    }
    const distance = Math.max(Math.abs(event.screenX - pressedAt.x), Math.abs(event.screenY - pressedAt.y));
    if (distance < DRAG_THRESHOLD_PX) return;
    pressedAt = null;
    currentWindow.startDragging().catch(() => {});
  });
  document.addEventListener("mouseup", () => {
    pressedAt = null;
  });
})();
