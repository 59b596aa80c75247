/**
 * The composition root: the page's application store made of every slice and bound to the one `useAppStore`
 * that the features and the frame read, and the load of the lazily loaded slices' code (tests make a fresh
 * store with `createAppStore` of ./app-store). The routes and the frame (`ui/app`) take the store's hooks and
 * providers from here.
 */
export { loadStoreCode } from "./app-store";
export type { AppState } from "@/store/app-state";
export { useAppStore, useTranslator } from "@/store/use-app-store";
export { StepsProvider, TipsProvider } from "@/store/providers";
