// The 3-D preview carries three.js and skinview3d: both components load apart from the page's
// code, the first time they are shown, and show nothing until then.
import dynamic from "next/dynamic";

export const SkinViewerCanvas = dynamic(() => import("./skin-viewer-canvas"), { ssr: false, loading: () => null });
export const SkinPoseController = dynamic(() => import("./skin-pose-controller"), { ssr: false, loading: () => null });
export { getWidth, previewWidthFor } from "./preview-width";
export type { PoseToggles } from "./skin-pose-controller";
