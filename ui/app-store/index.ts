/**
 * The composition root: the page's application store made of every slice and bound to the one `useAppStore`
 * that the features and the frame read, a fresh store for tests (`createAppStore`) and the load of the lazily
 * loaded slices' code. The routes and the frame (`ui/app`) take the store's hooks and providers from here.
 */
export { createAppStore, loadStoreCode } from "./app-store";
export type { AppState } from "@/store/app-state";
export { useAppStore, useTranslator } from "@/store/use-app-store";
export { StepsProvider, TipsProvider, useSteps, useTips } from "@/store/providers";
