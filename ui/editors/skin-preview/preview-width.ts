/** The skin preview's width in CSS pixels for a window of the given inner width. */
export function previewWidthFor(windowWidth: number): number {
  const share = 0.202 * windowWidth;
  const column = (windowWidth - 2 * 0.01 * windowWidth - 2 * 0.15 * windowWidth) / 2;
  return Math.min(share, column) + 30;
}

/** The preview width for the current window. */
export function getWidth(): number {
  return previewWidthFor(window.innerWidth);
}
