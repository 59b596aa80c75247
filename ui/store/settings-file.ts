import { fs } from "@/host";
import { keepBrokenFileAside } from "./keep-aside";
import type { DefaultPartnerArt, SettingsValues } from "./slice-types";

/** The settings as read from the file; `language` is undefined when the file has none. */
export interface StoredSettings extends Omit<SettingsValues, "language" | "minecraftVersions"> {
  language: string | undefined;
  minecraftVersions: Array<string | { value?: unknown }>;
}

export type SettingsRead = { kind: "missing" } | { kind: "empty" } | { kind: "broken"; error: unknown; keptAs: string | null } | { kind: "settings"; settings: StoredSettings };

type Check = (value: unknown) => boolean;
const isBoolean: Check = (value) => typeof value === "boolean";
const isText: Check = (value) => typeof value === "string";
const isTextList: Check = (value) => Array.isArray(value) && value.every((item) => typeof item === "string");
const isDays: Check = (value) => typeof value === "number" && Number.isFinite(value);
const isMode: Check = (value) => value === "OVERRIDE" || value === "MERGE" || value === "KEEP";
const isRecord: Check = (value) => typeof value === "object" && value !== null && !Array.isArray(value);

function take<T>(stored: Record<string, unknown>, key: string, check: Check, fallback: T): T {
  const value = stored[key];
  return value != null && check(value) ? (value as T) : fallback;
}

/** Each key of the file, or its starting value when absent, null or of the wrong kind. */
export function storedSettingsOf(stored: Record<string, unknown>): StoredSettings {
  return {
    debug: take(stored, "debug", isBoolean, false),
    minecraftVersions: take(stored, "minecraftVersions", Array.isArray, []),
    defaultPartnerArt: take<DefaultPartnerArt | null>(stored, "defaultPartnerArt", isRecord, null),
    defaultPartnerArtEnabled: take(stored, "defaultPartnerArtEnabled", isBoolean, false),
    autoImportFile: take(stored, "autoImportFile", isBoolean, false),
    autoImportPackIcon: take(stored, "autoImportPackIcon", isBoolean, true),
    deleteProjectEveryTime: take(stored, "deleteProjectEveryTime", isDays, 5),
    language: take<string | undefined>(stored, "language", isText, undefined),
    animatedLayout: take(stored, "animatedLayout", isBoolean, true),
    projectMetadataAuthors: take(stored, "projectMetadataAuthors", isTextList, []),
    projectMetadataAuthorsSelectedType: take(stored, "projectMetadataAuthorsSelectedType", isMode, "OVERRIDE"),
    projectMetadataUrl: take<string | undefined>(stored, "projectMetadataUrl", isText, undefined),
  };
}

export async function readSettingsFile(file: string): Promise<SettingsRead> {
  if (!(await fs.exists(file))) return { kind: "missing" };
  let text: string;
  try {
    text = await fs.readTextFile(file);
  } catch (error) {
    return { kind: "broken", error, keptAs: await keepBrokenFileAside(file) };
  }
  if (text === "") return { kind: "empty" };
  try {
    const parsed: unknown = JSON.parse(text);
    if (!isRecord(parsed)) throw new Error("settings.json does not hold a JSON object");
    return { kind: "settings", settings: storedSettingsOf(parsed as Record<string, unknown>) };
  } catch (error) {
    return { kind: "broken", error, keptAs: await keepBrokenFileAside(file) };
  }
}
