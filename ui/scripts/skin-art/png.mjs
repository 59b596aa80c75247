// A small PNG writer: 8-bit RGBA, or 8-bit palette with transparency, no interlacing.
import { deflateSync } from "node:zlib";

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const tail = Buffer.alloc(4);
  tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, tail]);
}

function header(width, height, colourType) {
  const data = Buffer.alloc(13);
  data.writeUInt32BE(width, 0);
  data.writeUInt32BE(height, 4);
  data[8] = 8; // bit depth
  data[9] = colourType;
  return chunk("IHDR", data);
}

/** Rows of `bytesPerPixel`-wide pixels, each row preceded by filter type 0. */
function imageData(pixels, width, height, bytesPerPixel) {
  const stride = width * bytesPerPixel;
  const raw = Buffer.alloc((stride + 1) * height);
  for (let y = 0; y < height; y++) raw.set(pixels.subarray(y * stride, (y + 1) * stride), y * (stride + 1) + 1);
  return chunk("IDAT", deflateSync(raw, { level: 9 }));
}

const SIGNATURE = Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]);
const END = chunk("IEND", Buffer.alloc(0));

/** `rgba`: width * height * 4 bytes, rows top to bottom. */
export function encodeRgba(width, height, rgba) {
  return Buffer.concat([SIGNATURE, header(width, height, 6), imageData(rgba, width, height, 4), END]);
}

/** `palette`: [[r, g, b, a], ...] (at most 256); `indices`: width * height palette indices. */
export function encodeIndexed(width, height, palette, indices) {
  const rgb = Buffer.from(palette.flatMap(([r, g, b]) => [r, g, b]));
  const alpha = Buffer.from(palette.map(([, , , a]) => a));
  return Buffer.concat([SIGNATURE, header(width, height, 3), chunk("PLTE", rgb), chunk("tRNS", alpha), imageData(indices, width, height, 1), END]);
}
