// Writes an add-on's behaviour and resource packs into "Content/behavior_packs/" and
// "Content/resource_packs/" of the work tree.
import { fs, hasHostBridge, type HostOutcome } from "@/host";
import type { AddonPack, Art, Manifest, PackPart } from "@/store/model";
import { startCleanUp } from "./clean-up";
import { fixPackManifests } from "./manifests";
import { failed, failedBecause, passed, type PackResult } from "./pack-result";
import { fillEmptyPackTexts } from "./pack-texts";
import { packPartNames, reportNamelessParts, writePack } from "./part-steps";
import { problemsSince, type WriterRun } from "./run-context";

export interface AddonIcons {
  resourcePack: Art | null;
  behaviorPack: Art | null;
}

const WRITER = "[packageAddonPack]";

/**
 * An add-on pack's manifest as written: every stored member in its place (subpacks,
 * capabilities and the like included), marked as an add-on.
 */
export function addonManifest(stored: Manifest): Manifest {
  return { ...stored, metadata: { ...stored.metadata, product_type: "addon" } };
}

const addonOf = (part: PackPart) => addonManifest(part.manifest);

export async function packageAddonPack(run: WriterRun, icons: AddonIcons): Promise<PackResult> {
  const { project, log, workTree } = run;
  const addon = project.addonPack;
  if (!hasHostBridge() || !project.packAnalysis || (!run.forced && !addon)) {
    log.error(`[packaging] ${WRITER} → Project or Addon Pack is null`);
    return failed("Project or Addon Pack is null");
  }
  if (!addon) return failed("bw.addonPackNotFound", "error");
  for (const part of [addon.resourcePack, addon.behaviorPack]) {
    if (part) fillEmptyPackTexts(part.texts ?? [], part.manifest.header.name ?? "", part.manifest.header.description ?? "");
  }

  const resourceFolder = await workTree.packFolder(["Content", "resource_packs"], addon.resourcePack?.folderName);
  const behaviorFolder = await workTree.packFolder(["Content", "behavior_packs"], addon.behaviorPack?.folderName);
  const nameless = reportNamelessParts(run, WRITER, [
    [addon.resourcePack, resourceFolder, "bw.rp"],
    [addon.behaviorPack, behaviorFolder, "bw.bp"],
  ]);
  if (nameless && !run.forced) return failed(nameless.message, nameless.type);
  // A forced run leaves out the packs that have no folder of their own.
  const shipped: AddonPack = { behaviorPack: behaviorFolder ? addon.behaviorPack : undefined, resourcePack: resourceFolder ? addon.resourcePack : undefined };
  const folders = [
    await workTree.folder(),
    await workTree.folder("Content"),
    ...(shipped.resourcePack && resourceFolder ? [resourceFolder] : []),
    ...(shipped.behaviorPack && behaviorFolder ? [behaviorFolder] : []),
    await workTree.folder("Marketing Art"),
    await workTree.folder("Store Art"),
  ];
  log.info(`[packaging] ${WRITER} → Creating Addon Pack Directories [START]`);
  for (const folder of folders) if (!(await fs.exists(folder))) await fs.mkdir(folder, { recursive: true });
  log.info(`[packaging] ${WRITER} → Creating Addon Pack Directories`);

  log.info(`[packaging] ${WRITER} → Fixing Addon Pack Manifests [START]`);
  await fixPackManifests(shipped, run.uuids);
  log.info(`[packaging] ${WRITER} → Fixing Addon Pack Manifests`);

  const problemsBefore = run.problems.length;
  if (!shipped.behaviorPack) log.info(`[packaging] ${WRITER} → No Behavior Pack to save`);
  const parts: [Promise<HostOutcome>, string][] = [
    [
      writePack(run, shipped.resourcePack, icons.resourcePack, resourceFolder ?? "", packPartNames(WRITER, "resourcePack"), addonOf),
      "pack.errors.packaging.failedToSaveResourcePackFile",
    ],
    [
      writePack(run, shipped.behaviorPack, icons.behaviorPack, behaviorFolder ?? "", packPartNames(WRITER, "behaviorPack"), addonOf),
      "pack.errors.packaging.failedToSaveBehaviorPackFile",
    ],
  ];
  let result: PackResult = passed();
  for (const [written, message] of parts) {
    const outcome = await written;
    if (outcome !== true && result.success) {
      run.setPackagingError(true);
      result = failedBecause(message, outcome);
    }
  }
  const problem = problemsSince(run, problemsBefore);
  if (result.success && problem) result = failed(problem.message, problem.type);
  startCleanUp(run);
  return result;
}
