// "skins.json" of the work tree: the skin list as the game reads it, in the form the packaging writes.
import { fs, path } from "@/host";
import { skinFileNames } from "@/packaging/skin-naming";
import { skinsJson } from "@/packaging/skin-pack-files";
import { toSubmissionJson } from "@/packaging/submission-json";
import { getProjectNameFormatted } from "@/store/model/naming";
import type { Project, Skin } from "@/store/model/types";
import { skinFolder } from "./skin-files";

const NOT_IN_NAMES = /[^A-Za-z0-9_.-]/g;

/** The skin pack's serialize name, or undefined when the project has no name at all. */
export function skinPackSerializeName(project: Project): string | undefined {
  return getProjectNameFormatted(project)?.replace(NOT_IN_NAMES, "");
}

/** The text of "skins.json": four-blank indents, no newline at the end; without a name the names are left out. */
export function skinsJsonText(skins: Skin[], serializeName: string | undefined): string {
  const { skins: entries, ...names } = skinsJson(serializeName ?? "", skins, skinFileNames(skins));
  return toSubmissionJson(serializeName === undefined ? { skins: entries } : { skins: entries, ...names });
}

/** Writes "skins.json" for the list into the project's skin folder (which it does not create). */
export async function writeSkinsJson(skins: Skin[], project: Project): Promise<void> {
  const file = await path.join(await skinFolder(project.uuid), "skins.json");
  await fs.writeTextFile(file, skinsJsonText(skins, skinPackSerializeName(project)));
}
