// The frame logic of a tile's animation, apart from React: a hover loop and a one-shot play to the last frame.
export const FRAME_COUNT = 24;
export const FRAME_PERIOD_MS = 63;
export const LAST_FRAME = FRAME_COUNT - 1;

export function framePaths(folder: string): string[] {
  return Array.from({ length: FRAME_COUNT }, (_, index) => `/gif/${folder}/${folder}_${String(index).padStart(2, "0")}.png`);
}

/** The frame shown at rest: the last one while active, the first otherwise. */
export function restingFrame(isActive: boolean): number {
  return isActive ? LAST_FRAME : 0;
}

/** The hover loop's next frame, from the last back to the first. */
export function nextLoopFrame(frame: number): number {
  return (frame + 1) % FRAME_COUNT;
}
