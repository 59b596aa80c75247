// The steps that write one pack part into its folder: its archive, icon, manifest and texts.
// The image module itself: "@/art" also holds the art step's components.
import { asJpeg } from "@/art/images/convert";
import { decompressZipFile, fs, hostFailureOf, UNKNOWN_FAILURE, type HostOutcome } from "@/host";
import { isKeptArchive, type Art, type InMemoryFile, type KeptArchive, type PackPart, type PackText } from "@/store/model";
import { languageFileName, languagesJson, packLanguageText } from "./language-file";
import { reportProblem, type RunProblem, type WriterRun } from "./run-context";
import { toSubmissionJson } from "./submission-json";

/** How one part names itself in the log lines and in the problems it reports. */
export interface PartNames {
  /** The writer in brackets, as "[packageWorldPack]". */
  writer: string;
  /** Dictionary key of the part, for the messages' `{{type}}`. */
  type: string;
  icon: string;
  manifest: string;
  langFolder: string;
  langFile: (language: string) => string;
  languagesJson: string;
  archive: string;
}

/** The bytes of a file held in memory, or null when there is none. */
export async function fileBytes(file: InMemoryFile | null | undefined): Promise<Uint8Array | null> {
  if (typeof Blob === "undefined" || !(file instanceof Blob)) return null;
  return new Uint8Array(await file.arrayBuffer());
}

export async function ensureFolder(folder: string): Promise<void> {
  if (!(await fs.exists(folder))) await fs.mkdir(folder, { recursive: true });
}

/**
 * Has the host extract the part's kept archive (its entries of the imported archive, kept in the project
 * folder) into the part's folder; else why not. The archive stays for the next run.
 */
export async function extractKeptArchive(run: WriterRun, file: KeptArchive | InMemoryFile, folder: string, names: PartNames): Promise<HostOutcome> {
  if (!isKeptArchive(file)) {
    run.setPackagingError(true);
    run.log.error(`[saveFile] ${names.writer} → Failed to save the ${names.archive}`, new Error("The kept archive names no archive on disk"));
    return UNKNOWN_FAILURE;
  }
  const { archivePath, entriesBelow, leftOut } = file;
  const extracted = await decompressZipFile({
    filePath: archivePath,
    fileTargetPath: folder,
    deleteFile: false,
    pathToReplace: entriesBelow,
    entriesBelow,
    leftOut,
  }).catch((error: unknown) => error);
  if (extracted === true) return true;
  run.setPackagingError(true);
  run.log.error(`[decompressFile] ${names.writer} → Failed to decompress the ${names.archive}`, extracted);
  return hostFailureOf(extracted) ?? UNKNOWN_FAILURE;
}

/**
 * Writes a pack icon's bytes as `target`: unchanged, except that a JPEG target gets JPEG bytes (a world icon is
 * held as it was uploaded when its name was not a lower-case ".png"). A missing icon is a problem of the run.
 */
export async function writeIcon(run: WriterRun, icon: Art | null, target: string, names: PartNames): Promise<void> {
  const problem = { message: "pack.errors.packaging.iconMissing", type: names.type };
  if (!icon) {
    reportProblem(run, problem, `[saveIcon] ${names.writer} → Failed to save the ${names.icon}`);
    return;
  }
  const bytes = await fileBytes(icon.file);
  if (!bytes) {
    reportProblem(run, problem, `[saveIcon] ${names.writer} → Icon file is null at ${target}`);
    return;
  }
  await fs.remove(target).catch(() => undefined);
  try {
    const name = target.slice(target.lastIndexOf("/") + 1);
    await fs.writeFile(target, name.endsWith(".jpeg") ? (await asJpeg(icon.file as Blob, name)).bytes : bytes);
  } catch (error) {
    const failed = { message: "pack.errors.packaging.failedToSaveIcon", type: names.type };
    reportProblem(run, failed, `[saveIcon] ${names.writer} → Failed to save icon at ${target}`, error);
  }
}

/** Writes a manifest; a failed write is a problem of the run. */
export async function writeManifest(run: WriterRun, manifest: unknown, folder: string, names: PartNames): Promise<void> {
  try {
    await fs.writeTextFile(await run.workTree.file(folder, "manifest.json"), toSubmissionJson(manifest));
  } catch (error) {
    const problem = { message: "pack.errors.packaging.failedToSaveManifest", type: names.type };
    reportProblem(run, problem, `[saveManifest] ${names.writer} → Failed to save the ${names.manifest}`, error);
  }
}

/**
 * Writes one language file per text into the part's "texts" folder, side by side, then
 * "languages.json" naming the files written, in the order of the texts.
 */
export async function writeLanguageFiles(run: WriterRun, texts: readonly PackText[], textsFolder: string, render: (text: PackText) => string, names: PartNames): Promise<void> {
  const problem = { message: "pack.errors.packaging.failedToSaveLanguageFiles", type: names.type };
  try {
    await ensureFolder(textsFolder);
  } catch (error) {
    reportProblem(run, problem, `[saveLang] ${names.writer} → Failed to check if the ${names.langFolder} exists | `, error);
  }
  const written = await Promise.all(
    texts.map(async (text) => {
      const fileName = languageFileName(text.packTextLanguage ?? "");
      try {
        if (!fileName) throw new Error(`Not a language name: ${JSON.stringify(text.packTextLanguage)}`);
        await fs.writeTextFile(await run.workTree.file(textsFolder, fileName), render(text));
        return fileName;
      } catch (error) {
        reportProblem(run, problem, `[saveLang] ${names.writer} → Failed to save the ${names.langFile(text.packTextLanguage)}`, error);
        return null;
      }
    }),
  );
  try {
    const fileNames = written.filter((name): name is string => name !== null);
    await fs.writeTextFile(await run.workTree.file(textsFolder, "languages.json"), languagesJson(fileNames));
  } catch (error) {
    reportProblem(run, problem, `[saveLang] ${names.writer} → Failed to save the ${names.languagesJson}`, error);
  }
}

/** A part's archive first, then its icon, manifest and texts side by side; else why it failed. */
export async function writePackPart(run: WriterRun, part: PackPart, folder: string, steps: () => Promise<unknown>[], names: PartNames): Promise<HostOutcome> {
  if (part.file) {
    const extracted = await extractKeptArchive(run, part.file, folder, names);
    if (extracted !== true) return extracted;
  }
  try {
    await Promise.all(steps());
    return true;
  } catch (error) {
    run.setPackagingError(true);
    run.log.error(`[packaging] ${names.writer} → Failed to write the ${names.archive}`, error);
    return UNKNOWN_FAILURE;
  }
}

/** A pack part, the folder it is written into (null when its name gives none) and its part name. */
export type PlacedPart = [part: PackPart | undefined, folder: string | null, type: string];

/**
 * Reports every present part whose name gives no folder of its own, and answers the first such
 * problem: a normal run then fails, a forced one leaves those parts out.
 */
export function reportNamelessParts(run: WriterRun, writer: string, parts: readonly PlacedPart[]): RunProblem | undefined {
  let first: RunProblem | undefined;
  for (const [part, folder, type] of parts) {
    if (!part || folder !== null) continue;
    const problem = { message: "pack.errors.packaging.packFolderNameMissing", type };
    reportProblem(run, problem, `[packaging] ${writer} → The pack (${type}) has no folder name of its own`);
    first ??= problem;
  }
  return first;
}

/** The names of a behaviour or resource pack part of a writer. */
export function packPartNames(writer: string, member: "resourcePack" | "behaviorPack"): PartNames {
  const label = member === "resourcePack" ? "Resource Pack" : "Behavior Pack";
  return {
    writer,
    type: member === "resourcePack" ? "bw.rp" : "bw.bp",
    icon: `${label} Icon`,
    manifest: `${label} Manifest`,
    langFolder: `${label} lang folder`,
    langFile: () => `${label} lang file | `,
    languagesJson: `${label} languages.json file`,
    archive: `${label} World File`,
  };
}

/** A behaviour or resource pack: its archive, then "pack_icon.png", the manifest and its texts. */
export function writePack(
  run: WriterRun,
  part: PackPart | undefined,
  icon: Art | null,
  folder: string,
  names: PartNames,
  manifest: (part: PackPart) => unknown = (pack) => pack.manifest,
): Promise<HostOutcome> {
  if (!part) return Promise.resolve(true);
  return writePackPart(
    run,
    part,
    folder,
    () => [
      writeIcon(run, icon, folder + "pack_icon.png", names),
      writeManifest(run, manifest(part), folder, names),
      writeLanguageFiles(run, part.texts ?? [], folder + "texts", packLanguageText, names),
    ],
    names,
  );
}
