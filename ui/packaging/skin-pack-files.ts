// The JSON and language files of "Content/skin_pack/".
import type { Manifest, PackText, Skin } from "@/store/model";
import { skinLanguageText, type SkinLine } from "./language-file";
import { skinFileNames, type SkinFileName } from "./skin-naming";
import type { UuidPool } from "./uuids";
import { writtenVersion } from "./versions";

/** "skins.json" of a skin pack named `packName`, one record per skin in list order. */
export function skinsJson(packName: string, skins: readonly Skin[], names: readonly SkinFileName[]) {
  return {
    skins: skins.map((skin, index) => ({
      localization_name: names[index].localizationName,
      geometry: skin.model === "default" ? "geometry.humanoid.custom" : "geometry.humanoid.customSlim",
      texture: names[index].texture,
      type: skin.price,
    })),
    serialize_name: packName,
    localization_name: packName,
  };
}

/**
 * The uuids of a skin or texture pack manifest: the stored ones while valid and distinct,
 * fresh ones from the service (or made locally) otherwise. Stored back into the manifest.
 */
export async function assignPackUuids(manifest: Manifest, uuids: UuidPool): Promise<[string, string]> {
  const first = manifest.modules?.[0];
  const header = manifest.header;
  const keepHeader = uuids.canKeep(header.uuid);
  const keepModule = uuids.canKeep(first?.uuid) && first!.uuid.toLowerCase() !== String(header.uuid).toLowerCase();
  if (!keepHeader || !keepModule) await uuids.prepare(2);
  header.uuid = uuids.keepOrDraw(header.uuid);
  const moduleUuid = keepModule ? uuids.keepOrDraw(first!.uuid) : uuids.draw();
  if (first) first.uuid = moduleUuid;
  return [header.uuid, moduleUuid];
}

/**
 * The skin pack's "manifest.json"; only the first stored module is written. An imported pack keeps
 * the format version it brought; its description and minimum engine version stay as they were.
 */
export function skinPackManifest(stored: Manifest, packName: string, [headerUuid, moduleUuid]: [string, string], imported = false) {
  const { description, min_engine_version: minEngineVersion } = stored.header;
  const format = imported ? (stored.format_version ?? 1) : 1;
  return {
    header: {
      name: `skinpack.${packName}`,
      uuid: headerUuid,
      version: writtenVersion(stored.header.version, format, "version"),
      ...(description === undefined ? {} : { description }),
      ...(minEngineVersion === undefined ? {} : { min_engine_version: writtenVersion(minEngineVersion, format, "min_engine_version") }),
    },
    modules: [{ version: writtenVersion(stored.modules?.[0]?.version, format, "module"), type: "skin_pack", uuid: moduleUuid }],
    format_version: format,
    metadata: stored.metadata,
  };
}

/**
 * A skin's display name in one language: that text's translation of it, else its name. The lines of an
 * imported pack keep the keys its own "skins.json" gave them, so its skin is also found by its name in any
 * of the pack's texts.
 */
function skinValue(text: PackText, texts: readonly PackText[], skin: Skin): string {
  const key = skinFileNames([skin])[0].localizationName;
  const lines = text.translations ?? [];
  const translated = lines.find((entry) => entry.key.trim().split(".").pop() === key);
  if (translated) return translated.value;
  const named = texts.flatMap((each) => each.translations ?? []).find((entry) => entry.value === skin.name.trim());
  return lines.find((entry) => named !== undefined && entry.key === named.key)?.value ?? skin.name;
}

/** The language file of one of the pack's `texts`: its lines derived from the skins, as "skins.json" names them. */
export function skinPackLanguageText(packName: string, text: PackText, texts: readonly PackText[], skins: readonly Skin[], names: readonly SkinFileName[]): string {
  const lines: SkinLine[] = skins.map((skin, index) => ({
    localizationName: names[index].localizationName,
    value: skinValue(text, texts, skin),
  }));
  return skinLanguageText(packName, text, lines);
}
