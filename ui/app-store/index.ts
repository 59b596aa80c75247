/**
 * The composition root: the page's application store made of every slice (`useAppStore`, bound for the
 * features, which read it through the store's own `useAppStore`), a fresh store for tests
 * (`createAppStore`) and the load of the lazily loaded slices' code. The routes and the frame (`ui/app`)
 * take the store's hooks and providers from here too.
 */
export { useAppStore, createAppStore, loadStoreCode } from "./app-store";
export type { AppState } from "@/store/app-state";
export { useTranslator } from "@/store/use-app-store";
export { StepsProvider, TipsProvider, useSteps, useTips } from "@/store/providers";
