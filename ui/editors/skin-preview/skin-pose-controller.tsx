"use client";

import { useEffect, useRef } from "react";
import type { SkinViewer } from "skinview3d";
import type { Skin } from "@/store";
import { keepWholeModelInView } from "./framing";
import { applyArmorLayer, applyBodyLayer, applyExploded, applyTPose } from "./poses";

export interface PoseToggles {
  tpose: boolean;
  exposed: boolean;
  bodyLayer: boolean;
  armorLayer: boolean;
}

export interface SkinPoseControllerProps extends PoseToggles {
  skinViewer?: SkinViewer | null;
  skin?: Skin | null;
}

/**
 * Applies each toggle to the viewer when it changes. A new viewer already matches the toggles'
 * start values, so nothing is applied on first show, nor later for changes made before it existed.
 */
export default function SkinPoseController({ skinViewer, skin, tpose, exposed, bodyLayer, armorLayer }: SkinPoseControllerProps) {
  const previous = useRef<PoseToggles>({ tpose, exposed, bodyLayer, armorLayer });

  useEffect(() => {
    const before = previous.current;
    previous.current = { tpose, exposed, bodyLayer, armorLayer };
    if (!skinViewer || !skin) return;
    const posed = tpose !== before.tpose || (exposed !== before.exposed && bodyLayer) || (bodyLayer !== before.bodyLayer && !exposed);
    if (tpose !== before.tpose) applyTPose(skinViewer, tpose);
    if (exposed !== before.exposed && bodyLayer) applyExploded(skinViewer, exposed);
    if (bodyLayer !== before.bodyLayer && !exposed) applyBodyLayer(skinViewer, bodyLayer);
    if (armorLayer !== before.armorLayer) applyArmorLayer(skinViewer, armorLayer);
    // A new pose or zoom may reach past the canvas; the user's own zoom is left alone otherwise.
    if (posed) keepWholeModelInView(skinViewer);
  }, [skinViewer, skin, tpose, exposed, bodyLayer, armorLayer]);

  return null;
}
