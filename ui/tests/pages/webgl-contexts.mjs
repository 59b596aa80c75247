// Counts the WebGL contexts a page makes and how many of them are still live.

/** Run in the page (as an init script or evaluated): records every WebGL context made from then on. */
export function recordWebglContexts() {
  const made = [];
  window.__webglContexts = made;
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, ...rest) {
    const created = getContext.call(this, type, ...rest);
    if (created && /webgl/.test(type) && !made.includes(created)) made.push(created);
    return created;
  };
}

/** {made, live}: the contexts recorded so far and those not lost. */
export function webglContextCounts(page) {
  return page.evaluate(() => ({
    made: window.__webglContexts.length,
    live: window.__webglContexts.filter((made) => !made.isContextLost()).length,
  }));
}
