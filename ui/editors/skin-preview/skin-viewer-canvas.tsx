"use client";

import { useEffect, useRef, useState } from "react";
import { SkinViewer } from "skinview3d";
import { useAppStore } from "@/store/use-app-store";
import { type Skin } from "@/store";
import { skinImageAddress } from "../skin-image";
import { keepWholeModelInView } from "./framing";
import { makeBaseLayerSeeThrough } from "./poses";

export const PREVIEW_BACKGROUND = "#24326A";

export interface SkinViewerCanvasProps {
  /** The preview width of the page; the viewer is 1.3 times as wide. */
  width: number;
  setSkinViewer: (viewer: SkinViewer | null) => void;
}

function viewerSize(width: number): [number, number] {
  return [1.3 * width, 0.65 * window.innerHeight];
}

/** Frees the viewer's frame loop, textures and drawing context, so visits never pile up WebGL contexts. */
function releaseViewer(viewer: SkinViewer): void {
  viewer.dispose();
  viewer.renderer.forceContextLoss();
}

/** Puts the skin on the viewer; a failed load is recorded with the store's errors. */
function showSkin(target: SkinViewer, shown: Skin): void {
  target
    .loadSkin(skinImageAddress(shown), { model: shown.model })
    .catch((error: unknown) => useAppStore.getState().addError("[preview] [loadSkin] → Couldn't show the skin | ", error));
}

/** The current skin on a 3-D player model, on the canvas "skin_container". */
export default function SkinViewerCanvas({ width, setSkinViewer }: SkinViewerCanvasProps) {
  const skin = useAppStore((state) => state.skin);
  const saveProject = useAppStore((state) => state.saveProject);
  const addError = useAppStore((state) => state.addError);
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const [viewer, setViewer] = useState<SkinViewer | null>(null);
  const shownModel = useRef(skin.model);
  const firstShown = useRef({ skin, width, setSkinViewer });

  // The viewer lives as long as the canvas.
  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    const { skin: first, width: firstWidth, setSkinViewer: hand } = firstShown.current;
    const [viewerWidth, viewerHeight] = viewerSize(firstWidth);
    const created = new SkinViewer({ canvas, width: viewerWidth, height: viewerHeight, background: PREVIEW_BACKGROUND });
    makeBaseLayerSeeThrough(created);
    showSkin(created, first);
    setViewer(created);
    hand(created);
    return () => {
      hand(null);
      releaseViewer(created);
    };
  }, []);

  useEffect(() => {
    if (!viewer || shownModel.current === skin.model) return;
    shownModel.current = skin.model;
    showSkin(viewer, skin);
  }, [viewer, skin]);

  useEffect(() => {
    saveProject().catch((error: unknown) => addError("[preview] [saveProject] → Couldn't save the project | ", error));
  }, [skin.model, skin.price, saveProject, addError]);

  useEffect(() => {
    if (!viewer) return;
    viewer.setSize(...viewerSize(width));
    keepWholeModelInView(viewer);
  }, [viewer, width]);

  return (
    <div className="flex w-full justify-center">
      <canvas id="skin_container" ref={canvasRef} />
    </div>
  );
}
