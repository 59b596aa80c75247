// The host's own commands. The injected scripts bind the shell's plugins only, so these are sent by
// key and their argument shapes are written here, once. Optional arguments may be left out or given as null.
import { invoke } from "./bridge";
import { hostFailureOf, outcomeOf, type HostFailure, type HostOutcome } from "./failure";

export interface BedrockWindowsVersions {
  stable: string;
  versions: string[];
}

export interface PackagePackArgs {
  path: string;
  finalFilePath: string;
  excludedFolders?: string[] | null;
  excludedFiles?: string[] | null;
}

export interface CopyFolderArgs {
  sourcePath: string;
  targetPath: string;
  pathToReplace?: string | null;
  bpFolderName?: string | null;
  rpFolderName?: string | null;
  /** Folders below the source ("A/B/") that are not copied. */
  leftOutFolders?: string[] | null;
}

export interface DecompressZipArgs {
  filePath: string;
  fileTargetPath: string;
  deleteFile: boolean;
  pathToReplace?: string | null;
  /** Only the entries whose names begin with this text... */
  entriesBelow?: string | null;
  /** ...and hold none of these texts... */
  leftOut?: string[] | null;
  /** ...and lie in none of these folders ("A/B/", named from the archive's top). */
  leftOutFolders?: string[] | null;
}

/** What an import's extraction did: whether it ran (else why not), and the entries it passed over with the reason of each. */
export interface ExtractionReport {
  extracted: boolean;
  failure: HostFailure | null;
  leftOut: { name: string; reason: string }[];
}

export interface FileRangeArgs {
  path: string;
  offset: number;
  length: number;
}

export interface KeepArchiveCopyArgs {
  filePath: string;
  targetPath: string;
}

/** Why the host did not unpack an archive's nested archives: the one at fault ("" for the archive itself). */
export interface NestedArchiveRefusal {
  entry: string;
  reason: string;
}

export interface DecompressAddonZipArgs extends DecompressZipArgs {
  bpFolderName?: string | null;
  rpFolderName?: string | null;
}

/** Opens a path with the desktop's default handler; true when the launcher succeeded. */
export function openSomething(path: string): Promise<boolean> {
  return invoke<boolean>("open_something", { path });
}

/** The game-versions list; rejects with the host's message when it cannot be fetched. */
export function getBedrockWindowsVersions(): Promise<BedrockWindowsVersions> {
  return invoke<BedrockWindowsVersions>("get_bedrock_windows_versions", {});
}

/** Zips the work tree at `path` into `finalFilePath`. */
export function packagePack(args: PackagePackArgs): Promise<HostOutcome> {
  return outcomeOf(invoke("package_pack", { ...args }));
}

/** The uuid of this run's session, "" while none is stored. */
export function getSessionUuid(): Promise<string> {
  return invoke<string>("get_session_uuid", {});
}

/** The host's device identifier ("hw-", "sys-" or "gen-" followed by the identifier). */
export function getDeviceUniqueId(): Promise<string> {
  return invoke<string>("get_device_unique_id", {});
}

export function bringToFront(): Promise<null> {
  return invoke<null>("bring_to_front", {});
}

export function copyFolderCommand(args: CopyFolderArgs): Promise<HostOutcome> {
  return outcomeOf(invoke("copy_folder_command", { ...args }));
}

export function decompressZipFile(args: DecompressZipArgs): Promise<HostOutcome> {
  return outcomeOf(invoke("decompress_zip_file", { ...args }));
}

export function decompressAddonZipFile(args: DecompressAddonZipArgs): Promise<HostOutcome> {
  return outcomeOf(invoke("decompress_addon_zip_file", { ...args }));
}

/** The extraction of an import, which also answers the entries the host passed over. */
export async function extractImportArchive(args: DecompressAddonZipArgs, addon: boolean): Promise<ExtractionReport> {
  const answer = await invoke<Partial<ExtractionReport> | boolean>(addon ? "decompress_addon_zip_file" : "decompress_zip_file", { ...args, reportLeftOut: true });
  // The plain flag, as the packaging's extractions answer, names no entries.
  if (typeof answer === "boolean") return { extracted: answer, failure: hostFailureOf(answer), leftOut: [] };
  const extracted = answer?.extracted === true;
  return { extracted, failure: extracted ? null : hostFailureOf(answer?.failure), leftOut: Array.isArray(answer?.leftOut) ? answer.leftOut : [] };
}

/** Up to `length` bytes of the file from `offset`; fewer where the file ends. */
export async function readFileRange(args: FileRangeArgs): Promise<Uint8Array> {
  return new Uint8Array(await invoke<ArrayBuffer>("read_file_range", { ...args }));
}

/**
 * Writes `targetPath`: the archive at `filePath` with each nested .mcpack, .mcworld or .mctemplate archive in
 * its place as the folder of its entries. Null once written, or why it was not.
 */
export function unpackNestedArchives(args: KeepArchiveCopyArgs): Promise<NestedArchiveRefusal | null> {
  return invoke<NestedArchiveRefusal | null>("unpack_nested_archives", { ...args });
}

/** Copies an archive that reads within the limits to `targetPath`, whole or not at all; true when done. */
export function keepArchiveCopy(args: KeepArchiveCopyArgs): Promise<boolean> {
  return invoke<boolean>("keep_archive_copy", { ...args });
}
