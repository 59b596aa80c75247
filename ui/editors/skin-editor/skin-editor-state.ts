// The skin editor's state and its starting values, which the resets of the store restore.
import { STEVE_SKIN } from "@/art/skins/default-skins";
import type { Skin } from "@/store/model/types";

export interface SkinEditorOptions {
  model: "default" | "slim";
  pixelRatio: number | "match-device";
  background: string;
}

export interface SkinEditorState {
  /** The current skin: a skin of the list, or a placeholder while the pack has none. */
  skin: Skin;
  options: SkinEditorOptions;
  editingSkin: Skin | null;
}

/** The slice's starting values, which the resets restore. */
export function skinEditorStart(): SkinEditorState {
  return { skin: STEVE_SKIN, options: { model: "slim", pixelRatio: "match-device", background: "#17181C" }, editingSkin: null };
}
