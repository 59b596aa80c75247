// Mounts the 3-D preview with its pose controller on the page's store, steered from page tests
// through `window.harness`.
import { useState, useSyncExternalStore } from "react";
import { createRoot } from "react-dom/client";
import type { SkinViewer } from "skinview3d";
import SkinPoseController, { type PoseToggles } from "@/editors/skin-preview/skin-pose-controller";
import SkinViewerCanvas from "@/editors/skin-preview/skin-viewer-canvas";
import { getWidth } from "@/editors/skin-preview/preview-width";
import { useAppStore } from "@/app-store";

let toggles: PoseToggles = { tpose: false, exposed: false, bodyLayer: true, armorLayer: true };
const listeners = new Set<() => void>();
const subscribe = (listener: () => void) => {
  listeners.add(listener);
  return () => listeners.delete(listener);
};

let viewer: SkinViewer | null = null;

function Preview() {
  const current = useSyncExternalStore(subscribe, () => toggles);
  const skin = useAppStore((state) => state.skin);
  const [shown, setShown] = useState<SkinViewer | null>(null);
  return (
    <>
      <SkinViewerCanvas
        width={getWidth()}
        setSkinViewer={(next) => {
          viewer = next;
          setShown(next);
        }}
      />
      <SkinPoseController skinViewer={shown} skin={skin} {...current} />
    </>
  );
}

const root = createRoot(document.getElementById("root")!);

Object.assign(window, {
  harness: {
    store: useAppStore,
    mount: () => root.render(<Preview />),
    unmount: () => root.render(null),
    setToggles: (changed: Partial<PoseToggles>) => {
      toggles = { ...toggles, ...changed };
      listeners.forEach((listener) => listener());
    },
    resetToggles: () => {
      toggles = { tpose: false, exposed: false, bodyLayer: true, armorLayer: true };
    },
    viewer: () => viewer,
  },
});
