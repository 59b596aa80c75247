// The page's four toggles applied to a skin viewer's player model.
import type { SkinViewer } from "skinview3d";
import { DoubleSide, type Material } from "three";

export type PoseViewer = Pick<SkinViewer, "playerObject" | "zoom" | "resetCameraPose">;

export const SHOWN_ZOOM = 0.9;
export const SPREAD_ZOOM = 0.7;

/** Model units the exploded view moves each part by. */
const SPREAD = 3;
const LEG_DROP = 2;

function parts(viewer: PoseViewer) {
  return viewer.playerObject.skin;
}

function allParts(viewer: PoseViewer) {
  const { head, body, leftArm, rightArm, leftLeg, rightLeg } = parts(viewer);
  return [head, body, leftArm, rightArm, leftLeg, rightLeg];
}

/** Arms straight out to the sides, or hanging down; the camera faces the model again. */
export function applyTPose(viewer: PoseViewer, on: boolean): void {
  const { leftArm, rightArm } = parts(viewer);
  leftArm.rotation.z = on ? Math.PI / 2 : 0;
  rightArm.rotation.z = on ? -Math.PI / 2 : 0;
  viewer.resetCameraPose();
}

/** Spreads head, arms and legs apart along each part's own axes, or brings them back. */
export function applyExploded(viewer: PoseViewer, on: boolean): void {
  const { head, leftArm, rightArm, leftLeg, rightLeg } = parts(viewer);
  const direction = on ? 1 : -1;
  head.translateY(direction * SPREAD);
  leftArm.translateX(direction * SPREAD);
  leftLeg.translateX(direction * SPREAD).translateY(-direction * LEG_DROP);
  rightArm.translateX(-direction * SPREAD);
  rightLeg.translateX(-direction * SPREAD).translateY(-direction * LEG_DROP);
  if (on) viewer.zoom = SPREAD_ZOOM;
}

/** Shows or hides the base layer of every part; the camera backs off while it is hidden. */
export function applyBodyLayer(viewer: PoseViewer, shown: boolean): void {
  for (const part of allParts(viewer)) part.innerLayer.visible = shown;
  viewer.zoom = shown ? SHOWN_ZOOM : SPREAD_ZOOM;
}

/** Shows or hides the overlay layer of every part. */
export function applyArmorLayer(viewer: PoseViewer, shown: boolean): void {
  for (const part of allParts(viewer)) part.outerLayer.visible = shown;
}

interface BaseLayerMaterials {
  layer1Material: Material;
  layer1MaterialBiased: Material;
}

/** Lets transparent pixels of the base layer show what lies behind them, as the overlay does. */
export function makeBaseLayerSeeThrough(viewer: Pick<SkinViewer, "playerObject">): void {
  const skin = viewer.playerObject.skin as unknown as BaseLayerMaterials;
  for (const material of [skin.layer1Material, skin.layer1MaterialBiased]) {
    material.transparent = true;
    material.alphaTest = 0.00001;
    material.side = DoubleSide;
    material.needsUpdate = true;
  }
}
