/** One shape's drift: out to (x, y) and back to rest over `period` seconds, each half eased in and out. */
export interface Drift {
  x: number;
  y: number;
  period: number;
}

/**
 * Time between two positions. A shape moves at most a few pixels a second, so a few steps a second look like the
 * smooth drift. Under a software renderer every step costs one composite of the whole window, whatever moved: at
 * 1920 x 1080 about a sixth of a core's second, so the rate sets what the idle window costs.
 */
export const DRIFT_STEP_MS = 400;

// CSS "ease-in-out", cubic-bezier(0.42, 0, 0.58, 1): the curve's y at the x given, solved by bisection.
function easeInOut(progress: number): number {
  const at = (t: number, p1: number, p2: number) => 3 * (1 - t) * (1 - t) * t * p1 + 3 * (1 - t) * t * t * p2 + t * t * t;
  let low = 0;
  let high = 1;
  for (let i = 0; i < 20; i++) {
    const middle = (low + high) / 2;
    if (at(middle, 0.42, 0.58) < progress) low = middle;
    else high = middle;
  }
  return at((low + high) / 2, 0, 1);
}

/** Where the drift puts the shape `elapsedMs` after it began, as a CSS `translate` value. */
export function driftTranslate({ x, y, period }: Drift, elapsedMs: number): string {
  const phase = (elapsedMs / (period * 1000)) % 1;
  const share = easeInOut(phase < 0.5 ? phase * 2 : 2 - phase * 2);
  const round = (value: number) => Math.round(value * share * 100) / 100;
  return `${round(x)}px ${round(y)}px`;
}

/**
 * Moves every element to its drift's place every `DRIFT_STEP_MS` while the document is visible; hidden (the
 * window minimised or covered by the system) it sets no timer at all. Only the elements' `translate` changes, so
 * what is painted again is the shapes' own area. Gives the stop.
 */
export function startDrift(shapes: { element: HTMLElement | SVGElement; drift: Drift }[], doc: Document = document): () => void {
  const began = performance.now();
  let timer: ReturnType<typeof setInterval> | null = null;
  const place = () => {
    const elapsed = performance.now() - began;
    for (const { element, drift } of shapes) element.style.translate = driftTranslate(drift, elapsed);
  };
  const follow = () => {
    if (doc.hidden && timer !== null) {
      clearInterval(timer);
      timer = null;
    } else if (!doc.hidden && timer === null) {
      place();
      timer = setInterval(place, DRIFT_STEP_MS);
    }
  };
  follow();
  doc.addEventListener("visibilitychange", follow);
  return () => {
    doc.removeEventListener("visibilitychange", follow);
    if (timer !== null) clearInterval(timer);
  };
}
