// Long lists of entries are read in runs between pauses, so that the window paints while the analysis goes on.

/** Names handled between two pauses. */
export const NAMES_PER_PAUSE = 20_000;

/** Lets the page paint: a task of its own after what waits already. */
export function pauseForFrames(): Promise<void> {
  return new Promise<void>((resolve) => setTimeout(resolve, 0));
}
