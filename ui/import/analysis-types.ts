// The first pass of the content-layout analysis: format flags read from the entry names and manifests.

export interface InitialAnalyzeResult {
  hasContent: boolean;
  hasSkinPackFormat: boolean;
  hasWorldPackFormat: boolean;
  hasMcWorldFormat: boolean;
  hasMcTemplateFormat: boolean;
  hasResourcePackFormat: boolean;
  hasBehaviorPackFormat: boolean;
  hasMcAddonFormat: boolean;
  isMcAddon: boolean;
  hasWorldFiles: boolean;
  mcAddonBPManifestPath: string;
  mcAddonRPManifestPath: string;
  mcAddonRPFolderName: string;
  mcAddonBPFolderName: string;
  rpFolderName: string;
  bpFolderName: string;
  isFlatAddonRp: boolean;
  isFlatAddonBp: boolean;
  isBehaviorPack: boolean;
  isResourcePack: boolean;
  isTexturePack: boolean;
}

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
