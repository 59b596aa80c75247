import type { AppGet, AppSet, SliceCreator } from "@/store/slice-types";
import { listOf, type ListArtKind } from "./art-rules";
import { createArtRemoval, type ArtRemoval } from "./art-removal";
import { createArtSaving, type ArtSaving } from "./art-saving";
import { changeArts, type ArtNeeds } from "./art-state";
import { createArtUploads, type ArtUploads } from "./art-uploads";

export type { ArtUploadResult, UploadMode, UploadSource, IconSlot } from "./art-uploads";
export type { SaveArtsResult } from "./art-saving";
export type { ListArtKind } from "./art-rules";

/** The art actions of the store; the art itself lives in the open project's `arts`. */
export interface ArtSlice extends ArtUploads, ArtRemoval, ArtSaving {
  toggleFavouriteMarketingArt: (index: number) => Promise<void>;
  moveArt: (kind: ListArtKind, from: number, to: number) => Promise<void>;
}

// The slice's members are members of the application store.
declare module "@/store/app-state" {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- the declaration merges the slice in
  interface AppState extends ArtSlice {}
}

/**
 * The art slice. Removing the skin pack's art also puts the skin editor back as it starts:
 * `skinEditorStart` gives its members, from the composition root, which knows the skin editor.
 */
export function createProjectArtSlice(skinEditorStart: () => object): SliceCreator<ArtSlice, ArtNeeds> {
  return (set, get) => projectArtSlice(set, get, skinEditorStart);
}

const projectArtSlice = (set: AppSet<ArtNeeds>, get: AppGet<ArtNeeds>, skinEditorStart: () => object): ArtSlice => ({
  ...createArtUploads(set, get),
  ...createArtRemoval(set, get, skinEditorStart),
  ...createArtSaving(set, get),

  toggleFavouriteMarketingArt: async (index) => {
    const project = get().project;
    if (!project) {
      get().addError("[favourite] [toggleFavouriteMarketingArt] → No project found to toggle favourite marketing art.");
      return;
    }
    // The limit of ten favourites is the art page's; the store takes any change.
    changeArts(set, project.uuid, (arts) => ({
      marketingArts: listOf(arts, "marketingArts").map((art, i) => (i === index ? { ...art, favorite: !art.favorite } : art)),
    }));
  },

  moveArt: async (kind, from, to) => {
    const project = get().project;
    if (!project) {
      get().addError("[move] [moveArt] → No project found to move art.");
      return;
    }
    changeArts(set, project.uuid, (arts) => {
      const list = [...listOf(arts, kind)];
      if (from < 0 || from >= list.length) return {};
      const [moved] = list.splice(from, 1);
      list.splice(Math.max(0, Math.min(to, list.length)), 0, moved);
      return { [kind]: list };
    });
  },
});
