/** Where the viewer starts: the source's place in the list (0 when absent) and the image shown. */
export function initialView(imageSrc: string | undefined, list: string[] | undefined): { page: number; shown: string | undefined } {
  if (!list || list.length === 0) return { page: 0, shown: imageSrc };
  const index = imageSrc === undefined ? -1 : list.indexOf(imageSrc);
  return index === -1 ? { page: 0, shown: imageSrc } : { page: index, shown: list[index] };
}

/** The page an arrow key moves to, stopping at both ends. */
export function stepPage(page: number, step: 1 | -1, count: number): number {
  return Math.min(Math.max(page + step, 0), count - 1);
}

/** The zoom origin in percent for a pointer over the image: x at most 100, y at most 80. */
export function zoomOrigin(pointer: { x: number; y: number }, image: DOMRectReadOnly): { x: number; y: number } {
  return {
    x: Math.min(((pointer.x - image.left) / image.width) * 100, 100),
    y: Math.min(((pointer.y - image.top) / image.height) * 100, 80),
  };
}
