// The first pass of the content-layout analysis starts from no format found.
import type { InitialAnalyzeResult } from "@/store/model/types";

export function newInitialAnalyzeResult(): InitialAnalyzeResult {
  return {
    hasContent: false,
    hasSkinPackFormat: false,
    hasWorldPackFormat: false,
    hasMcWorldFormat: false,
    hasMcTemplateFormat: false,
    hasResourcePackFormat: false,
    hasBehaviorPackFormat: false,
    hasMcAddonFormat: false,
    isMcAddon: false,
    hasWorldFiles: false,
    mcAddonBPManifestPath: "",
    mcAddonRPManifestPath: "",
    mcAddonRPFolderName: "",
    mcAddonBPFolderName: "",
    rpFolderName: "",
    bpFolderName: "",
    isFlatAddonRp: false,
    isFlatAddonBp: false,
    isBehaviorPack: false,
    isResourcePack: false,
    isTexturePack: false,
  };
}
