// Writes a texture pack into its folder under "Content/resource_packs/" of the work tree.
import { fs, hasHostBridge } from "@/host";
import { startCleanUp } from "./clean-up";
import { textureLanguageText } from "./language-file";
import { failed, passed, type PackResult } from "./pack-result";
import { fillEmptyPackTexts } from "./pack-texts";
import { ensureFolder, reportNamelessParts, writeIcon, writeLanguageFiles, writeManifest, type PartNames } from "./part-steps";
import { problemsSince, type WriterRun } from "./run-context";
import { assignPackUuids } from "./skin-pack-files";
import { shippedPackUuids, texturePackManifest } from "./texture-pack-files";
import { plainSegments } from "./work-tree";

const WRITER = "[packageTexturePack]";

const NAMES: PartNames = {
  writer: WRITER,
  type: "bw.texture",
  icon: "Texture Icon",
  manifest: "TexturePack manifest JSON",
  langFolder: "TexturePack lang folder",
  langFile: () => "texture pack language file | ",
  languagesJson: "TexturePack languages.json file",
  archive: "Texture Pack",
};

/**
 * The folder the texture pack is written into: the one its imported content lives in, so the
 * pack never ends up in two folders; a pack without imported content gets a folder of its name,
 * or none (null) when the name gives no folder of its own.
 */
async function texturePackFolder(run: WriterRun, name: string): Promise<string | null> {
  const imported = plainSegments(run.project.texturePack?.filePath ?? "");
  if (imported.length > 2 && imported[0] === "Content" && imported[1] === "resource_packs") {
    const folder = await run.workTree.folder(...imported);
    if (await fs.exists(folder)) return folder;
  }
  return run.workTree.packFolder(["Content", "resource_packs"], name);
}

export async function packageTexturePack(run: WriterRun, name: string): Promise<PackResult> {
  const { project, log, workTree } = run;
  const texturePack = project.texturePack;
  if (!hasHostBridge() || !texturePack) {
    log.error(`[packaging] ${WRITER} → Project or Texture Pack is null`);
    return failed("Project or Texture Pack is null");
  }
  const header = texturePack.manifest.header;
  fillEmptyPackTexts(texturePack.texts ?? [], header.name ?? "", header.description ?? "");

  log.info(`[packaging] ${WRITER} → Creating TexturePack Directories [START]`);
  const packFolder = await texturePackFolder(run, name);
  if (packFolder === null) {
    const nameless = reportNamelessParts(run, WRITER, [[texturePack, null, NAMES.type]])!;
    // A forced run leaves the texture pack out.
    return run.forced ? passed() : failed(nameless.message, nameless.type);
  }
  for (const folder of [await workTree.folder(), packFolder, await workTree.folder("Marketing Art"), await workTree.folder("Store Art")]) {
    await ensureFolder(folder);
  }
  const problemsBefore = run.problems.length;
  const icon = project.arts.textureIcon;
  if (icon || !run.forced) await writeIcon(run, icon, packFolder + "pack_icon.png", NAMES);
  log.info(`[packaging] ${WRITER} → Creating TexturePack Directories`);

  log.info(`[packaging] ${WRITER} → Saving TexturePack manifest JSON [START]`);
  try {
    const uuids = await assignPackUuids(texturePack.manifest, run.uuids);
    await writeManifest(run, texturePackManifest(texturePack.manifest, uuids, run.uuids, shippedPackUuids(project)), packFolder, NAMES);
  } catch (error) {
    if (!run.forced) {
      log.error(`[saveManifest] ${WRITER} → Failed to save TexturePack manifest JSON | `, error);
      return failed("pack.errors.packaging.failedToSaveTexturePackManifest");
    }
  }

  log.info(`[packaging] ${WRITER} → Saving TexturePack texts [START]`);
  const textsFolder = packFolder + "texts";
  try {
    if (await fs.exists(textsFolder)) log.info(`[packaging] ${WRITER} → TexturePack lang folder already exists`);
    await writeLanguageFiles(run, texturePack.texts ?? [], textsFolder, textureLanguageText, NAMES);
  } catch (error) {
    if (!run.forced) {
      log.error(`[saveLang] ${WRITER} → Failed to save TexturePack texts | `, error);
      return failed("pack.errors.packaging.failedToSaveTexturePackTexts");
    }
  }

  startCleanUp(run);
  const problem = problemsSince(run, problemsBefore);
  return problem ? failed(problem.message, problem.type) : passed();
}
