export * from "./model";
export { useStepsStore, stepIndexOfRoute, findStepIndex } from "./steps-store";
export { tipsStore, TIPS_STORAGE_KEY } from "./tips-store";
export { modalTypeMapBehavior, modalTypeMapResource, withEveryText } from "./texts";
export { ProjectAuthorsSelectedType, type DefaultPartnerArt, type TextTarget } from "./slice-types";
export { normalizeGameVersions, fetchGameVersions, type GameVersionOption } from "./game-versions";
export { fetchChangelogs, type ChangelogEntry } from "./changelog";
export { isUuid } from "./paths";
export { hasHostBridge } from "@/host";
