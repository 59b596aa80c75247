// Our own two default characters, painted face by face onto the standard 64 x 64 skin layout:
// "steve" with the classic 4-pixel arms, "alex" with the slim 3-pixel arms.

// The boxes of the layout: texture origin (u, v) and size (w wide, h high, d deep).
function boxes(armWidth) {
  return [
    { part: "head", u: 0, v: 0, w: 8, h: 8, d: 8 },
    { part: "hat", u: 32, v: 0, w: 8, h: 8, d: 8 },
    { part: "body", u: 16, v: 16, w: 8, h: 12, d: 4 },
    { part: "jacket", u: 16, v: 32, w: 8, h: 12, d: 4 },
    { part: "arm", u: 40, v: 16, w: armWidth, h: 12, d: 4 },
    { part: "sleeve", u: 40, v: 32, w: armWidth, h: 12, d: 4 },
    { part: "arm", u: 32, v: 48, w: armWidth, h: 12, d: 4 },
    { part: "sleeve", u: 48, v: 48, w: armWidth, h: 12, d: 4 },
    { part: "leg", u: 0, v: 16, w: 4, h: 12, d: 4 },
    { part: "trousers", u: 0, v: 32, w: 4, h: 12, d: 4 },
    { part: "leg", u: 16, v: 48, w: 4, h: 12, d: 4 },
    { part: "trousers", u: 0, v: 48, w: 4, h: 12, d: 4 },
  ];
}

// The six faces of a box as rectangles of the texture. "right" and "left" are the model's own sides;
// `front` tells which edge of a side face touches the front face.
function faces({ u, v, w, h, d }) {
  return [
    { face: "top", x: u + d, y: v, w, h: d },
    { face: "bottom", x: u + d + w, y: v, w, h: d },
    { face: "right", x: u, y: v + d, w: d, h, front: "high" },
    { face: "front", x: u + d, y: v + d, w, h },
    { face: "left", x: u + d + w, y: v + d, w: d, h, front: "low" },
    { face: "back", x: u + 2 * d + w, y: v + d, w, h },
  ];
}

/** A fixed pattern in 0..15 for pixel texture, the same on every run. */
function grain(x, y) {
  let n = (x * 374761393 + y * 668265263) | 0;
  n = Math.imul(n ^ (n >>> 13), 1274126177);
  return (n ^ (n >>> 16)) & 15;
}

function shade(colour, amount) {
  return colour.map((channel, i) => (i === 3 ? channel : Math.max(0, Math.min(255, channel + amount))));
}

/** A colour with a little grain: one pixel in four a shade darker or lighter. */
function textured(colour, x, y) {
  const g = grain(x, y);
  if (g < 2) return shade(colour, -18);
  if (g > 13) return shade(colour, 14);
  return colour;
}

const CHARACTERS = {
  steve: {
    armWidth: 4,
    skin: [214, 158, 118, 255],
    hair: [38, 30, 36, 255],
    eyeWhite: [236, 236, 240, 255],
    iris: [46, 132, 88, 255],
    mouth: [150, 86, 70, 255],
    shirt: [70, 74, 86, 255],
    accent: [232, 122, 38, 255],
    trousers: [176, 146, 98, 255],
    boots: [74, 52, 40, 255],
    sleeveRows: 8,
    sideLocks: false,
  },
  alex: {
    armWidth: 3,
    skin: [240, 196, 160, 255],
    hair: [222, 206, 150, 255],
    eyeWhite: [240, 240, 244, 255],
    iris: [60, 110, 196, 255],
    mouth: [196, 110, 104, 255],
    shirt: [40, 142, 138, 255],
    accent: [214, 170, 52, 255],
    trousers: [58, 58, 66, 255],
    boots: [120, 78, 48, 255],
    sleeveRows: 4,
    sideLocks: true,
  },
};

// Each painter answers the colour of one pixel of a face, or null for a transparent one.
// (fx, fy) is the pixel inside the face; (x, y) its place in the texture, for the grain.
function paintHead(c, { face, w, front }, fx, fy, x, y) {
  const hair = textured(c.hair, x, y);
  if (face === "top") return hair;
  if (face === "bottom") return shade(c.skin, -20);
  if (face === "back") return fy < (c.sideLocks ? 8 : 7) ? hair : shade(c.skin, -12);
  if (face === "right" || face === "left") {
    const towardBack = front === "high" ? fx < w / 2 : fx >= w / 2;
    if (fy < 2 || (towardBack && fy < (c.sideLocks ? 8 : 6))) return hair;
    if (fy === 4 && !towardBack && (front === "high" ? fx === w / 2 : fx === w / 2 - 1)) return shade(c.skin, -26);
    return c.skin;
  }
  // The face.
  if (fy < 2) return hair;
  if (fy === 2) return (c.sideLocks ? fx >= 4 : fx <= 3) || fx === 0 || fx === 7 ? hair : c.skin;
  if (c.sideLocks && (fx === 0 || fx === 7) && fy < 6) return hair;
  if (fy === 4) {
    if (fx === 1 || fx === 6) return c.eyeWhite;
    if (fx === 2 || fx === 5) return c.iris;
  }
  if (fy === 5 && (fx === 3 || fx === 4)) return shade(c.skin, -16);
  if (fy === 6 && fx >= 3 && fx <= 4) return c.mouth;
  return c.skin;
}

function paintHat(c, { face }, fx, fy, x, y) {
  // A fringe that stands out a little from the head, and for the slim character a hair band.
  if (c.sideLocks) return (face === "front" || face === "right" || face === "left" || face === "back") && fy === 1 ? c.accent : null;
  return face === "front" && fy === 2 && fx <= 2 ? textured(shade(c.hair, 10), x, y) : null;
}

function paintBody(c, { face, w }, fx, fy, x, y) {
  if (face === "top") return textured(c.shirt, x, y);
  if (face === "bottom") return textured(c.trousers, x, y);
  const belt = c.sideLocks ? 7 : 9;
  if (fy === belt) return face === "front" && (fx === 3 || fx === 4) ? c.accent : shade(c.boots, -10);
  if (fy > belt) return c.sideLocks ? textured(shade(c.shirt, -24), x, y) : textured(c.trousers, x, y);
  if (face === "front") {
    if (fy === 0 && (fx === 3 || fx === 4)) return c.skin;
    if (!c.sideLocks && (fx === 3 || fx === 4)) return c.accent;
    if (c.sideLocks && fy === 1 && fx >= 2 && fx <= 5) return c.accent;
  }
  if (face === "back" && !c.sideLocks && fy >= 2 && fy <= 3 && fx >= 1 && fx <= w - 2) return c.accent;
  return textured(c.shirt, x, y);
}

function paintArm(c, { face }, fx, fy, x, y) {
  if (face === "top") return textured(c.shirt, x, y);
  if (face === "bottom") return shade(c.skin, -20);
  if (fy < c.sleeveRows - 1) return textured(c.shirt, x, y);
  if (fy === c.sleeveRows - 1) return c.accent;
  if (c.sideLocks && fy === 9) return c.accent;
  return fy >= 10 ? shade(c.skin, -10) : c.skin;
}

function paintLeg(c, { face }, fx, fy, x, y) {
  if (face === "top") return textured(c.trousers, x, y);
  if (face === "bottom") return shade(c.boots, -30);
  if (fy >= 9) return fy === 9 && face === "front" && fx % 2 === 1 ? shade(c.boots, 40) : c.boots;
  return textured(c.trousers, x, y);
}

const PAINTERS = { head: paintHead, hat: paintHat, body: paintBody, arm: paintArm, leg: paintLeg };

/** The RGBA pixels (64 x 64 x 4) of a character; everything the model does not map stays transparent. */
export function skinPixels(name) {
  const c = CHARACTERS[name];
  const rgba = new Uint8Array(64 * 64 * 4);
  for (const box of boxes(c.armWidth)) {
    const paint = PAINTERS[box.part];
    if (!paint) continue; // the outer layers of body and limbs stay empty
    for (const face of faces(box)) {
      for (let fy = 0; fy < face.h; fy++) {
        for (let fx = 0; fx < face.w; fx++) {
          const x = face.x + fx;
          const y = face.y + fy;
          const colour = paint(c, face, fx, fy, x, y);
          if (colour) rgba.set(colour, (y * 64 + x) * 4);
        }
      }
    }
  }
  return rgba;
}

/** The pixels as a palette (transparent first) and one palette index per pixel. */
export function toPalette(rgba) {
  const palette = [[0, 0, 0, 0]];
  const indexOf = new Map([["0,0,0,0", 0]]);
  const indices = new Uint8Array(rgba.length / 4);
  for (let i = 0; i < indices.length; i++) {
    const colour = rgba[i * 4 + 3] === 0 ? [0, 0, 0, 0] : Array.from(rgba.subarray(i * 4, i * 4 + 4));
    const key = colour.join(",");
    if (!indexOf.has(key)) {
      indexOf.set(key, palette.length);
      palette.push(colour);
    }
    indices[i] = indexOf.get(key);
  }
  return { palette, indices };
}

/** An 8 x 8 preview: each pixel the alpha-weighted mean of an 8 x 8 block. */
export function previewPixels(rgba) {
  const preview = new Uint8Array(8 * 8 * 4);
  for (let by = 0; by < 8; by++) {
    for (let bx = 0; bx < 8; bx++) {
      const sum = [0, 0, 0, 0];
      for (let y = by * 8; y < by * 8 + 8; y++) {
        for (let x = bx * 8; x < bx * 8 + 8; x++) {
          const i = (y * 64 + x) * 4;
          const alpha = rgba[i + 3];
          for (let k = 0; k < 3; k++) sum[k] += rgba[i + k] * alpha;
          sum[3] += alpha;
        }
      }
      const o = (by * 8 + bx) * 4;
      if (sum[3] > 0) for (let k = 0; k < 3; k++) preview[o + k] = Math.round(sum[k] / sum[3]);
      preview[o + 3] = Math.round(sum[3] / 64);
    }
  }
  return preview;
}
