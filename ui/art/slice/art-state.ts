// Shared steps of the art actions: changing the open project's arts, and the display addresses.
import type { I18nSlice } from "@/i18n";
import type { Art, ProjectArts } from "@/store/model/types";
import type { AppSet, ProjectSlice, SessionSlice, SettingsSlice } from "@/store/slice-types";

/** The members of the store the art actions read, call and change. */
export type ArtNeeds = ProjectSlice & SessionSlice & SettingsSlice & I18nSlice;

/**
 * Applies a change to the arts of the open project at the moment of the change, and only while the
 * project the action began with is still open. Answers whether it was applied.
 */
export function changeArts(set: AppSet<ArtNeeds>, uuid: string, change: (arts: ProjectArts) => Partial<ProjectArts>): boolean {
  let applied = false;
  set((state) => {
    const project = state.project;
    if (!project || project.uuid !== uuid) return {};
    applied = true;
    return { project: { ...project, arts: { ...project.arts, ...change(project.arts) } } };
  });
  return applied;
}

/** Releases an object URL; data URLs and file addresses hold nothing to release. */
export function releaseDisplayUrl(url: string | undefined): void {
  if (url?.startsWith("blob:")) URL.revokeObjectURL(url);
}

export function releaseAll(arts: readonly (Art | null | undefined)[]): void {
  for (const art of arts) releaseDisplayUrl(art?.url_blob_path);
}

/** Every art record held by a change of the arts. */
export function artsIn(change: Partial<ProjectArts>): Art[] {
  return Object.values(change).flatMap((value) => (Array.isArray(value) ? value : value && typeof value === "object" ? [value] : []));
}

/** The arts with each record found in `replaced` swapped for its replacement. */
export function withReplaced(arts: ProjectArts, replaced: ReadonlyMap<Art, Art>): Partial<ProjectArts> {
  const swap = (art: Art | null) => (art && replaced.get(art)) ?? art;
  const change: Partial<Record<keyof ProjectArts, unknown>> = {};
  for (const [slot, value] of Object.entries(arts) as [keyof ProjectArts, unknown][]) {
    if (Array.isArray(value)) change[slot] = value.map(swap);
    else if (value && typeof value === "object") change[slot] = swap(value as Art);
  }
  return change as Partial<ProjectArts>;
}
