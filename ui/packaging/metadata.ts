// The authors and URL of the settings, written into every manifest of a project before packaging.
import type { Manifest, Project, WorldPack } from "@/store/model";
import { ProjectAuthorsSelectedType } from "@/store/slice-types";

export interface MetadataSettings {
  projectMetadataAuthors: string[];
  projectMetadataAuthorsSelectedType: string;
  projectMetadataUrl: string | undefined;
}

/**
 * The authors a manifest ends up with, from its own and the settings' authors. Settings without
 * authors replace nothing: the creator's list stays as it came, or absent.
 */
export function resolveAuthors(existing: string[] | undefined, settings: string[], mode: string): string[] | undefined {
  if (settings.length === 0) return existing;
  if (existing === undefined) return [...settings];
  if (mode === ProjectAuthorsSelectedType.MERGE) {
    const seen = new Set<string>();
    return [...existing, ...settings].filter((author) => {
      const key = author.toLowerCase();
      if (author === "" || seen.has(key)) return false;
      seen.add(key);
      return true;
    });
  }
  if (mode === ProjectAuthorsSelectedType.KEEP) {
    return existing.length === 0 && settings.length > 0 ? [...settings] : existing;
  }
  return [...settings];
}

function fixManifest(manifest: Manifest, settings: MetadataSettings, extra: Record<string, string> = {}): void {
  const metadata = manifest.metadata ?? {};
  const authors = resolveAuthors(Array.isArray(metadata.authors) ? metadata.authors : undefined, settings.projectMetadataAuthors, settings.projectMetadataAuthorsSelectedType);
  // Former keys keep their places (authors the settings leave alone among them); an unset URL
  // leaves the key without a value, so it is not written.
  manifest.metadata = { ...metadata, ...(authors === undefined ? {} : { authors }), url: settings.projectMetadataUrl, ...extra };
}

function fixWorldPack(pack: WorldPack | null, settings: MetadataSettings): void {
  for (const part of [pack?.world, pack?.resourcePack, pack?.behaviorPack]) {
    if (part?.manifest?.metadata) fixManifest(part.manifest, settings);
  }
}

/** Writes the settings' authors and URL into every manifest of the project, in place. */
export function fixProjectMetadata(project: Project | null, settings: MetadataSettings): void {
  if (!project) return;
  fixWorldPack(project.worldPack, settings);
  fixWorldPack(project.dynamicWorldPack, settings);
  const skinManifest = project.skinPack?.manifest;
  if (skinManifest?.metadata) fixManifest(skinManifest, settings);
  const textureManifest = project.texturePack?.manifest;
  if (textureManifest) fixManifest(textureManifest, settings);
  for (const part of [project.addonPack?.behaviorPack, project.addonPack?.resourcePack]) {
    if (part?.manifest) fixManifest(part.manifest, settings, { product_type: "addon" });
  }
}
