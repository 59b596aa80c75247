// The skin masks: opaque exactly where the model maps a face onto the 64 x 64 skin layout.

/** Opaque column ranges (both ends included) per band of rows, for the classic and the slim model. */
export const MASK_ROWS = [
  {
    rows: [0, 7],
    classic: [
      [8, 23],
      [40, 55],
    ],
    slim: [
      [8, 23],
      [40, 55],
    ],
  },
  { rows: [8, 15], classic: [[0, 63]], slim: [[0, 63]] },
  {
    rows: [16, 19],
    classic: [
      [4, 11],
      [20, 35],
      [44, 51],
    ],
    slim: [
      [4, 11],
      [20, 35],
      [44, 49],
    ],
  },
  { rows: [20, 31], classic: [[0, 55]], slim: [[0, 53]] },
  {
    rows: [32, 35],
    classic: [
      [4, 11],
      [20, 35],
      [44, 51],
    ],
    slim: [
      [4, 11],
      [20, 35],
      [44, 49],
    ],
  },
  { rows: [36, 47], classic: [[0, 55]], slim: [[0, 53]] },
  {
    rows: [48, 51],
    classic: [
      [4, 11],
      [20, 27],
      [36, 43],
      [52, 59],
    ],
    slim: [
      [4, 11],
      [20, 27],
      [36, 41],
      [52, 57],
    ],
  },
  {
    rows: [52, 63],
    classic: [[0, 63]],
    slim: [
      [0, 45],
      [48, 61],
    ],
  },
];

const ORANGE = [235, 95, 44, 255];

/** Whether pixel (x, y) of the 64 x 64 layout is mapped for the model ("classic" or "slim"). */
export function isMapped(model, x, y) {
  const band = MASK_ROWS.find(({ rows }) => y >= rows[0] && y <= rows[1]);
  return band[model].some(([from, to]) => x >= from && x <= to);
}

/** The RGBA pixels of a mask of `size` (64 or 128): the 64 mask enlarged by whole pixels. */
export function maskPixels(model, size) {
  const scale = size / 64;
  const rgba = new Uint8Array(size * size * 4);
  for (let y = 0; y < size; y++) {
    for (let x = 0; x < size; x++) {
      if (isMapped(model, Math.floor(x / scale), Math.floor(y / scale))) rgba.set(ORANGE, (y * size + x) * 4);
    }
  }
  return rgba;
}
