// Writes a world or dynamic-world template into "Content/world_template/" of the work tree.
import { fs, hasHostBridge, type HostOutcome } from "@/host";
import type { Art, PackPart, WorldPack } from "@/store/model";
import { startCleanUp } from "./clean-up";
import { packLanguageText } from "./language-file";
import { fixPackManifests, worldPackList } from "./manifests";
import { failed, failedBecause, passed, type PackResult } from "./pack-result";
import { fillEmptyPackTexts } from "./pack-texts";
import { packPartNames, reportNamelessParts, writeIcon, writeLanguageFiles, writeManifest, writePack, writePackPart, type PartNames } from "./part-steps";
import { problemsSince, reportProblem, type WriterRun } from "./run-context";
import { toSubmissionJson } from "./submission-json";

export interface WorldIcons {
  world: Art | null;
  resourcePack: Art | null;
  behaviorPack: Art | null;
}

interface Variant {
  holder: "worldPack" | "dynamicWorldPack";
  writer: string;
  nullText: string;
  notFound: string;
  /** A dynamic world cleans the work tree only after a full success. */
  cleansOnlyOnSuccess: boolean;
}

const WORLD: Variant = {
  holder: "worldPack",
  writer: "[packageWorldPack]",
  nullText: "Project or World Pack is null",
  notFound: "bw.worldPackNotFound",
  cleansOnlyOnSuccess: false,
};

const DYNAMIC_WORLD: Variant = {
  holder: "dynamicWorldPack",
  writer: "[packageDynamicWorldPack]",
  nullText: "Project or Dynamic World Pack is null",
  notFound: "bw.dynamicWorldPackNotFound",
  cleansOnlyOnSuccess: true,
};

function worldPartNames(writer: string): PartNames {
  return {
    writer,
    type: "bw.worldPack",
    icon: "World Icon",
    manifest: "Map Pack Manifest",
    langFolder: "Pack lang folder",
    langFile: (language) => `Map Pack ${language}.lang file`,
    languagesJson: "Map Pack languages.json file",
    archive: "Map Pack File",
  };
}

async function writeLevelName(run: WriterRun, world: PackPart, folder: string, writer: string): Promise<void> {
  const line = `[saveLevel] ${writer} → Failed to save the Map Pack levelname.txt file`;
  const name = world.texts?.[0]?.packName;
  if (!name) {
    reportProblem(run, { message: "pack.errors.mapPackNeedsName", type: "bw.worldPack" }, line);
    // An unfinished package still gets its level name file, empty.
    if (!run.forced) return;
  }
  try {
    await fs.writeTextFile(await run.workTree.file(folder, "levelname.txt"), name ?? "");
  } catch (error) {
    reportProblem(run, { message: "pack.errors.packaging.failedToSaveLevelName", type: "bw.worldPack" }, line, error);
  }
}

async function writeWorldPart(run: WriterRun, pack: WorldPack, icon: Art | null, folder: string, writer: string): Promise<HostOutcome> {
  const world = pack.world!;
  const names = worldPartNames(writer);
  return writePackPart(
    run,
    world,
    folder,
    () => [
      writeIcon(run, icon, folder + "world_icon.jpeg", names),
      (async () => {
        await writeManifest(run, world.manifest, folder, names);
        for (const [member, file] of [
          ["resourcePack", "world_resource_packs.json"],
          ["behaviorPack", "world_behavior_packs.json"],
        ] as const) {
          const packPart = pack[member];
          if (packPart) await fs.writeTextFile(folder + file, toSubmissionJson(worldPackList(packPart)));
        }
      })(),
      (async () => {
        await writeLanguageFiles(run, world.texts ?? [], folder + "texts", packLanguageText, names);
        await writeLevelName(run, world, folder, writer);
      })(),
    ],
    names,
  );
}

async function packageWorldTemplate(run: WriterRun, icons: WorldIcons, variant: Variant): Promise<PackResult> {
  const { project, log, workTree } = run;
  const writer = variant.writer;
  const pack = project[variant.holder];
  if (!hasHostBridge() || !project.packAnalysis || (!run.forced && !pack)) {
    log.error(`[packaging] ${writer} → ${variant.nullText}`);
    return failed(variant.nullText);
  }
  if (!pack?.world) return failed(variant.notFound, "error");
  const world = pack.world;
  fillEmptyPackTexts(world.texts ?? [], world.manifest.header.name ?? "", world.manifest.header.description ?? "");

  const template = await workTree.folder("Content", "world_template");
  const behaviorFolder = await workTree.packFolder(["Content", "world_template", "behavior_packs"], pack.behaviorPack?.folderName);
  const resourceFolder = await workTree.packFolder(["Content", "world_template", "resource_packs"], pack.resourcePack?.folderName);
  const nameless = reportNamelessParts(run, writer, [
    [pack.behaviorPack, behaviorFolder, "bw.bp"],
    [pack.resourcePack, resourceFolder, "bw.rp"],
  ]);
  if (nameless && !run.forced) return failed(nameless.message, nameless.type);
  // A forced run leaves out the packs that have no folder of their own.
  const shipped: WorldPack = { ...pack, behaviorPack: behaviorFolder ? pack.behaviorPack : undefined, resourcePack: resourceFolder ? pack.resourcePack : undefined };
  const folders: [string, string][] = [
    ["Project", await workTree.folder()],
    ["Content", await workTree.folder("Content")],
    ["World Template", template],
    ...(shipped.behaviorPack && behaviorFolder ? [["Behavior Pack", behaviorFolder] as [string, string]] : []),
    ...(shipped.resourcePack && resourceFolder ? [["Resource Pack", resourceFolder] as [string, string]] : []),
    ["Marketing Art", await workTree.folder("Marketing Art")],
    ["Store Art", await workTree.folder("Store Art")],
  ];
  if (variant === DYNAMIC_WORLD) logDynamicPaths(run, folders);
  log.info(`[packaging] ${writer} → Creating Map Pack Directories [START]`);
  for (const [label, folder] of folders) {
    if (await fs.exists(folder)) continue;
    await fs.mkdir(folder, { recursive: true });
    log.info(`[packaging] ${writer} → Created ${label} Directory`);
  }
  log.info(`[packaging] ${writer} → Creating Map Pack Directories`);

  log.info(`[packaging] ${writer} → Fixing Map Pack Manifests [START]`);
  await fixPackManifests(shipped, run.uuids);
  log.info(`[packaging] ${writer} → Fixing Map Pack Manifests`);

  const problemsBefore = run.problems.length;
  const parts: [string, Promise<HostOutcome>, string][] = [
    ["World Files", writeWorldPart(run, shipped, icons.world, template, writer), "pack.errors.packaging.failedToSaveWorldFile"],
    [
      "Resource Pack",
      writePack(run, shipped.resourcePack, icons.resourcePack, resourceFolder ?? "", packPartNames(writer, "resourcePack")),
      "pack.errors.packaging.failedToSaveResourcePackFile",
    ],
    [
      "Behavior Pack",
      writePack(run, shipped.behaviorPack, icons.behaviorPack, behaviorFolder ?? "", packPartNames(writer, "behaviorPack")),
      "pack.errors.packaging.failedToSaveBehaviorPackFile",
    ],
  ];
  let result: PackResult = passed();
  for (const [label, written, message] of parts) {
    log.info(`[packaging] ${writer} → Saving the ${label} [START] `);
    const outcome = await written;
    log.info(`[packaging] ${writer} → Saved ${label}`);
    if (outcome !== true && result.success) {
      run.setPackagingError(true);
      result = failedBecause(message, outcome);
    }
  }
  const problem = problemsSince(run, problemsBefore);
  if (result.success && problem) result = failed(problem.message, problem.type);
  if (result.success || !variant.cleansOnlyOnSuccess) startCleanUp(run);
  return result;
}

function logDynamicPaths(run: WriterRun, folders: [string, string][]): void {
  const path = (label: string) => folders.find(([name]) => name === label)?.[1] ?? "";
  run.log.info("|PACKAGE| Dynamic World Pack", run.project.uuid);
  run.log.info("|PACKAGE| Default Project Path", path("Project"));
  run.log.info("|PACKAGE| Default World Content Path", path("Content"));
  run.log.info("|PACKAGE| Default World Content Template Path", path("World Template"));
  run.log.info("|PACKAGE| Default Addon Behavior Pack Path", path("Behavior Pack"));
  run.log.info("|PACKAGE| Default Addon Resource Pack Path", path("Resource Pack"));
  run.log.info("|PACKAGE| Default Marketing Art Path", path("Marketing Art"));
  run.log.info("|PACKAGE| Default Store Art Path", path("Store Art"));
}

export function packageWorldPack(run: WriterRun, icons: WorldIcons): Promise<PackResult> {
  return packageWorldTemplate(run, icons, WORLD);
}

export function packageDynamicWorldPack(run: WriterRun, icons: WorldIcons): Promise<PackResult> {
  return packageWorldTemplate(run, icons, DYNAMIC_WORLD);
}
