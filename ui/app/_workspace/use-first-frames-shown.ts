import { useLayoutEffect, useState } from "react";

// Frames to wait: the one that paints the mount, and one more that shows it.
const FRAMES = 3;

/** False from the mount until the page as first rendered has been on screen; then true. */
export function useFirstFramesShown(): boolean {
  const [shown, setShown] = useState(false);
  useLayoutEffect(() => {
    let frame = 0;
    let left = FRAMES;
    const next = () => {
      if (--left === 0) setShown(true);
      else frame = requestAnimationFrame(next);
    };
    frame = requestAnimationFrame(next);
    return () => cancelAnimationFrame(frame);
  }, []);
  return shown;
}
