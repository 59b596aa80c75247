// The store's part actions: the guards of a part, then its reader on the source in memory or on disk.
import {
  importBehaviorPack as readBehaviorPack,
  importDynamicWorldPack as readDynamicWorldPack,
  importResourcePack as readResourcePack,
  importSkinPack as readSkinPack,
  importWorldPack as readWorldPack,
  type ImporterResult,
  type ReaderSource,
} from "@/import";
import type { PackAnalysis, PackPart } from "@/store/model/types";
import type { AppGet } from "@/store/slice-types";
import type { ImportNeeds, PartActions } from "./import-types";

interface PartAction {
  action: string;
  title: string;
  present: (a: PackAnalysis) => boolean;
  missing: string;
  read: (a: PackAnalysis) => Promise<ImporterResult<PackPart>>;
}

const failedRead = <T>(message: string): ImporterResult<T> => ({ response: null, error: true, error_message: message });

export function createPartActions(get: AppGet<ImportNeeds>): PartActions {
  const readerSource = (analysis: PackAnalysis, prefix: string | null): ReaderSource => ({
    archive: get().importedZipFile,
    prefix,
    sourcePath: analysis.fileOrFolderPath,
  });

  /** The guards every part action shares; null when the part may be read. */
  const guard = (analysis: PackAnalysis | null, present: (a: PackAnalysis) => boolean, missing: string): string | null => {
    if (!analysis) return "No Pack Analysis found";
    if (!present(analysis)) return missing;
    if (!get().importedZipFile && !analysis.isFolder) return "No Zip File was imported";
    return null;
  };

  /** The prefix of the world and pack readers: only content under "Content/" was recorded without it. */
  const contentPrefix = (analysis: PackAnalysis) => (analysis.hasContent ? analysis.pathToReplace : null);

  const readPackFolder = async (analysis: PackAnalysis | null, part: PartAction): Promise<ImporterResult<PackPart>> => {
    const refused = guard(analysis, part.present, part.missing);
    void get().addDebug(`[DEBUG] [import] [${part.action}] → Importing ${part.title} | `, analysis);
    if (refused) return failedRead(refused);
    return part.read(analysis!);
  };

  return {
    importSkinPack: async (analysis) => {
      const refused = guard(analysis, (a) => a.isSkinPack, "Not a Skin Pack");
      void get().addDebug("[DEBUG] [import] [importSkinPack] → Importing Skin Pack | ", analysis?.skinPackPaths);
      if (refused) return failedRead(refused);
      return readSkinPack(analysis!.skinPackPaths, readerSource(analysis!, analysis!.pathToReplace));
    },

    importWorldPack: (analysis) =>
      readPackFolder(analysis, {
        action: "importWorldPack",
        title: "World Pack",
        present: (a) => a.isWorldPack,
        missing: "Not a World Pack",
        read: (a) => readWorldPack(a.worldPackFilePaths, readerSource(a, contentPrefix(a))),
      }),

    importDynamicWorldPack: (analysis) =>
      readPackFolder(analysis, {
        action: "importDynamicWorldPack",
        title: "Dynamic World Pack",
        present: (a) => a.isDynamicWorldPack,
        missing: "Not a Dynamic World Pack",
        read: (a) => readDynamicWorldPack(a.worldPackFilePaths, readerSource(a, contentPrefix(a))),
      }),

    importBehaviorPack: (analysis) =>
      readPackFolder(analysis, {
        action: "importBehaviorPack",
        title: "Behavior Pack",
        present: (a) => a.hasBehaviorPack,
        missing: "No Behavior Pack found",
        read: (a) => readBehaviorPack(a.behaviorPack, readerSource(a, contentPrefix(a))),
      }),

    importResourcePack: (analysis) =>
      readPackFolder(analysis, {
        action: "importResourcePack",
        title: "Resource Pack",
        present: (a) => a.hasResourcePack,
        missing: "No Resource Pack found",
        read: (a) => readResourcePack(a.resourcePack, readerSource(a, contentPrefix(a))),
      }),

    importWorldResourcePack: (analysis) =>
      readPackFolder(analysis, {
        action: "importWorldResourcePack",
        title: "World Resource Pack",
        present: (a) => a.worldResourcePack != null,
        missing: "No Resource Pack found",
        read: (a) => readResourcePack(a.worldResourcePack!, readerSource(a, contentPrefix(a))),
      }),

    importTexturePack: (analysis) =>
      readPackFolder(analysis, {
        action: "importTexturePack",
        title: "Texture Pack",
        present: (a) => a.isTexturePack,
        missing: "Not a Texture Pack",
        read: (a) => readResourcePack(a.resourcePack, readerSource(a, a.pathToReplace)),
      }),
  };
}
