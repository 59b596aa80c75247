// Writes the skin pack into "Content/skin_pack/" of the work tree: the masked skin images,
// "skins.json", the manifest and the language files.
// The image modules themselves: the store reaches this writer, and "@/art" also holds the art step's components.
import { loadImage } from "@/art/images/load-image";
import { cleanUnusedPixels } from "@/art/skins/masks";
import { fs, hasHostBridge } from "@/host";
import type { Skin, SkinPack } from "@/store/model";
import { cleanWorkTree } from "./clean-up";
import { failed, passed, type PackResult } from "./pack-result";
import { ensureFolder, fileBytes, writeLanguageFiles, type PartNames } from "./part-steps";
import { problemsSince, reportProblem, type WriterRun } from "./run-context";
import { assignPackUuids, skinPackLanguageText, skinPackManifest, skinsJson } from "./skin-pack-files";
import { skinFileNames, type SkinFileName } from "./skin-naming";
import { toSubmissionJson } from "./submission-json";

const WRITER = "[packageSkinPack]";

const NAMES: PartNames = {
  writer: WRITER,
  type: "bw.skin",
  icon: "Skin Pack Icon",
  manifest: "Skin Pack manifest",
  langFolder: "Skin Pack lang folder",
  langFile: () => "Skin Pack lang file | ",
  languagesJson: "Skin Pack languages.json file",
  archive: "Skin Pack",
};

function canvasPng(canvas: HTMLCanvasElement): Promise<Uint8Array> {
  return new Promise((resolve, reject) =>
    canvas.toBlob(async (blob) => {
      if (!blob) return reject(new Error("The skin image could not be encoded as PNG"));
      resolve(new Uint8Array(await blob.arrayBuffer()));
    }, "image/png"),
  );
}

/** The skin's image with every pixel its model does not use made transparent, as PNG bytes. */
async function maskedSkin(skin: Skin, is64: boolean): Promise<Uint8Array> {
  if (!(await fileBytes(skin.file))) throw new Error("The skin has no image in memory");
  const image = await loadImage(skin.file as Blob);
  try {
    return await canvasPng(cleanUnusedPixels(image, skin.model === "slim", is64));
  } finally {
    URL.revokeObjectURL(image.src);
  }
}

/** Writes every skin's image side by side; a skin that cannot be written is a problem of the run. */
async function writeSkinImages(run: WriterRun, skinPack: SkinPack, folder: string, names: SkinFileName[]): Promise<void> {
  const is64 = skinPack.skinResolution === "64x64";
  await Promise.all(
    skinPack.skinList.map(async (skin, index) => {
      const target = await run.workTree.file(folder, names[index].texture);
      skinPack.skinList[index] = { ...skin, file_path: target };
      try {
        await fs.writeFile(target, await maskedSkin(skin, is64));
      } catch (error) {
        const problem = { message: "pack.errors.packaging.failedToSaveSkinImage", type: skin.name };
        reportProblem(run, problem, `[saveSkins] ${WRITER} → Failed to save the skin file ${names[index].texture} | `, error);
      }
    }),
  );
}

interface Step {
  start: string;
  done: string;
  failure: string;
  message: string;
  write: () => Promise<void>;
}

export async function packageSkinPack(run: WriterRun, name: string): Promise<PackResult> {
  const { project, log, workTree } = run;
  const skinPack = project.skinPack;
  if (!hasHostBridge() || !skinPack) {
    log.error(`[packaging] ${WRITER} → Project or Skin Pack is null`);
    return failed("Project or Skin Pack is null");
  }
  const folders: [string, string][] = [
    ["defaultProjectPath", await workTree.folder()],
    ["defaultSkinContentPath", await workTree.folder("Content", "skin_pack")],
    ["defaultMarketingArtPath", await workTree.folder("Marketing Art")],
    ["defaultStoreArtPath", await workTree.folder("Store Art")],
    ["defaultSkinTextsPath", await workTree.folder("Content", "skin_pack", "texts")],
  ];
  log.info(`${WRITER} [appDataDirPath] → `, workTree.root);
  for (const [label, folder] of folders) log.info(`${WRITER} [${label}] → `, folder);
  log.info(`[packaging] ${WRITER} → Creating Skin Pack Directories [START]`);
  for (const [label, folder] of folders) {
    await ensureFolder(folder);
    log.info(`${WRITER} [created ${label}] → `, folder);
  }

  const skinFolder = folders[1][1];
  const textsFolder = folders[4][1];
  const names = skinFileNames(skinPack.skinList);
  const problemsBefore = run.problems.length;
  const steps: Step[] = [
    {
      start: "Saving skin files [START]",
      done: "Saved skin files",
      failure: "[saveSkins] [packageSkinPack] → Failed to save skin files: ",
      message: "pack.errors.packaging.failedToSaveSkinFiles",
      write: () => writeSkinImages(run, skinPack, skinFolder, names),
    },
    {
      start: "Saving skin JSON [START]",
      done: "Saved skin JSON",
      failure: "[saveJSON] [packageSkinPack] → Failed to save skin JSON | ",
      message: "pack.errors.packaging.failedToSaveSkinJSON",
      write: async () => fs.writeTextFile(skinFolder + "skins.json", toSubmissionJson(skinsJson(name, skinPack.skinList, names))),
    },
    {
      start: "Saving skin manifest JSON [START]",
      done: "Saving skin manifest JSON",
      failure: "[saveManifest] [packageSkinPack] → Failed to save skin manifest JSON | ",
      message: "pack.errors.packaging.failedToSaveSkinManifestJSON",
      write: async () => {
        const uuids = await assignPackUuids(skinPack.manifest, run.uuids);
        await fs.writeTextFile(skinFolder + "manifest.json", toSubmissionJson(skinPackManifest(skinPack.manifest, name, uuids, skinPack.importType !== "UNKNOWN")));
      },
    },
    {
      start: "Saving skin texts [START]",
      done: "Saving skin texts",
      failure: "[saveLang] [packageSkinPack] → Failed to save skin texts: ",
      message: "pack.errors.packaging.failedToSaveSkinTexts",
      write: () => writeLanguageFiles(run, skinPack.texts ?? [], textsFolder, (text) => skinPackLanguageText(name, text, skinPack.texts ?? [], skinPack.skinList, names), NAMES),
    },
  ];
  for (const step of steps) {
    log.info(`[packaging] ${WRITER} → ${step.start}`);
    try {
      await step.write();
    } catch (error) {
      log.error(step.failure, error);
      if (!run.forced) return failed(step.message);
    }
    log.info(`[packaging] ${WRITER} → ${step.done}`);
  }

  await cleanWorkTree(run);
  const problem = problemsSince(run, problemsBefore);
  return problem ? failed(problem.message, problem.type) : passed();
}
