// Keeps the whole player model inside the preview: the viewer's zoom fits the model's height only,
// so arms held out to the sides (T-pose) or spread parts would reach past a narrow canvas.
import type { SkinViewer } from "skinview3d";

export type FramedViewer = Pick<SkinViewer, "playerObject" | "camera" | "controls">;

type Point = [number, number, number];
type Vector = { x: number; y: number; z: number };
interface MeshGeometry {
  geometry: { boundingBox: { min: Vector; max: Vector } | null; computeBoundingBox: () => void };
}

/** Share of the half view the model may fill, so it keeps a small margin from the canvas edges. */
const FILL = 0.92;
/** The farthest the viewer's controls let the camera go. */
const MAX_DISTANCE = 256;

/** `point` through the column-major 4 × 4 matrix `m`. */
function transformed(m: ArrayLike<number>, [x, y, z]: Point): Point {
  return [m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13], m[2] * x + m[6] * y + m[10] * z + m[14]];
}

const dot = (a: Point, b: Point) => a[0] * b[0] + a[1] * b[1] + a[2] * b[2];

/** The corners of every shown part's box, in world units. */
function shownCorners(viewer: FramedViewer): Point[] {
  const corners: Point[] = [];
  viewer.playerObject.updateMatrixWorld(true);
  viewer.playerObject.traverseVisible((object) => {
    // The viewer's three.js is its own copy: its meshes are told apart by their flag, not their class.
    if (!("isMesh" in object)) return;
    const { geometry, matrixWorld } = object as typeof object & MeshGeometry;
    if (!geometry.boundingBox) geometry.computeBoundingBox();
    const { min, max } = geometry.boundingBox!;
    for (const x of [min.x, max.x]) for (const y of [min.y, max.y]) for (const z of [min.z, max.z]) corners.push(transformed(matrixWorld.elements, [x, y, z]));
  });
  return corners;
}

/** Moves the camera back along its line of sight, when needed, until every shown part is in view. */
export function keepWholeModelInView(viewer: FramedViewer): void {
  const { camera } = viewer;
  const { x: tx, y: ty, z: tz } = viewer.controls.target;
  const offset: Point = [camera.position.x - tx, camera.position.y - ty, camera.position.z - tz];
  const distance = Math.hypot(...offset);
  if (distance === 0) return;
  const back = offset.map((v) => v / distance) as Point;
  camera.updateMatrixWorld();
  const m = camera.matrixWorld.elements;
  const right: Point = [m[0], m[1], m[2]];
  const up: Point = [m[4], m[5], m[6]];
  const tanVertical = Math.tan((camera.fov * Math.PI) / 360) * FILL;
  const tanHorizontal = tanVertical * camera.aspect;
  let needed = 0;
  for (const [x, y, z] of shownCorners(viewer)) {
    const corner: Point = [x - tx, y - ty, z - tz];
    const depth = dot(corner, back);
    needed = Math.max(needed, depth + Math.abs(dot(corner, right)) / tanHorizontal, depth + Math.abs(dot(corner, up)) / tanVertical);
  }
  if (needed <= distance) return;
  const moved = Math.min(needed, MAX_DISTANCE);
  camera.position.set(tx + back[0] * moved, ty + back[1] * moved, tz + back[2] * moved);
  camera.updateProjectionMatrix();
}
