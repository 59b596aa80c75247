// Slices that other parts of the UI add to the store as they land. Until then
// the store carries only their starting values; their actions are absent, and
// the store's own actions skip what they would have done.
import { STEVE_SKIN } from "@/art/skins/default-skins";
import type { Skin } from "./model/types";

export interface SkinEditorOptions {
  model: "default" | "slim";
  pixelRatio: number | "match-device";
  background: string;
}

export interface SkinEditorMembers {
  /** The skin shown in the preview; the built-in Steve skin at start. */
  skin: Skin | null;
  options: SkinEditorOptions;
  editingSkin: Skin | null;
}

export type PendingSlices = SkinEditorMembers;

export function skinEditorStart(): SkinEditorMembers {
  return { skin: STEVE_SKIN, options: { model: "slim", pixelRatio: "match-device", background: "#17181C" }, editingSkin: null };
}
