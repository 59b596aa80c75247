// The toggles on skinview3d's real player model; the camera is what the viewer would move.
import { PlayerObject } from "skinview3d";
import { DoubleSide } from "three";
import { beforeEach, describe, expect, it } from "vitest";
import { applyArmorLayer, applyBodyLayer, applyExploded, applyTPose, makeBaseLayerSeeThrough, type PoseViewer } from "./poses";

let viewer: PoseViewer & { cameraResets: number };

beforeEach(() => {
  viewer = {
    playerObject: new PlayerObject(),
    zoom: 0.9,
    cameraResets: 0,
    resetCameraPose() {
      this.cameraResets++;
    },
  };
});

const skin = () => viewer.playerObject.skin;
const position = (part: "head" | "leftArm" | "rightArm" | "leftLeg" | "rightLeg") =>
  skin()
    [part].position.toArray()
    .map((n) => Math.round(n * 1000) / 1000);

describe("the preview's toggles", () => {
  it("T-pose raises the arms to the sides and faces the camera to the model again", () => {
    applyTPose(viewer, true);
    expect([skin().leftArm.rotation.z, skin().rightArm.rotation.z]).toEqual([Math.PI / 2, -Math.PI / 2]);
    applyTPose(viewer, false);
    expect([skin().leftArm.rotation.z, skin().rightArm.rotation.z]).toEqual([0, 0]);
    expect(viewer.cameraResets).toBe(2);
  });

  it("the exploded view spreads head, arms and legs, zooms out, and comes back leaving the zoom", () => {
    const start = (["head", "leftArm", "rightArm", "leftLeg", "rightLeg"] as const).map(position);
    applyExploded(viewer, true);
    expect(position("head")).toEqual([0, 3, 0]);
    expect(position("leftArm")).toEqual([8, -2, 0]);
    expect(position("rightArm")).toEqual([-8, -2, 0]);
    expect(position("leftLeg")).toEqual([4.9, -14, -0.1]);
    expect(position("rightLeg")).toEqual([-4.9, -14, -0.1]);
    expect(viewer.zoom).toBe(0.7);
    applyExploded(viewer, false);
    expect((["head", "leftArm", "rightArm", "leftLeg", "rightLeg"] as const).map(position)).toEqual(start);
    expect(viewer.zoom).toBe(0.7);
  });

  it("in T-pose the arms spread along their own raised axis", () => {
    applyTPose(viewer, true);
    applyExploded(viewer, true);
    expect(position("leftArm")).toEqual([5, 1, 0]);
    expect(position("rightArm")).toEqual([-5, 1, 0]);
  });

  it("the body layer hides and shows every base layer with its zoom; the armour layer leaves the zoom", () => {
    const parts = () => [skin().head, skin().body, skin().leftArm, skin().rightArm, skin().leftLeg, skin().rightLeg];
    applyBodyLayer(viewer, false);
    expect(parts().map((part) => [part.innerLayer.visible, part.outerLayer.visible])).toEqual(Array(6).fill([false, true]));
    expect(viewer.zoom).toBe(0.7);
    applyBodyLayer(viewer, true);
    expect(viewer.zoom).toBe(0.9);
    applyArmorLayer(viewer, false);
    expect(parts().map((part) => [part.innerLayer.visible, part.outerLayer.visible])).toEqual(Array(6).fill([true, false]));
    expect(viewer.zoom).toBe(0.9);
  });

  it("the base layer draws like the overlay: transparent, alpha-tested, both faces", () => {
    makeBaseLayerSeeThrough(viewer);
    const materials = skin() as unknown as Record<"layer1Material" | "layer1MaterialBiased", { transparent: boolean; alphaTest: number; side: number }>;
    for (const material of [materials.layer1Material, materials.layer1MaterialBiased]) {
      expect(material).toMatchObject({ transparent: true, alphaTest: 0.00001, side: DoubleSide });
    }
  });
});
