/**
 * The application store as the page uses it: `useAppStore` (a hook for components, and `getState`,
 * `setState`, `subscribe` for code outside them), a fresh store for tests (`createAppStore`), the load of
 * the lazily loaded slices' code, and the hooks and providers that read the store.
 */
export { useAppStore, createAppStore, loadStoreCode } from "./app-store";
export type { AppState } from "./app-state";
export { useTranslator } from "./use-translator";
export { StepsProvider, TipsProvider, useSteps, useTips } from "./providers";
