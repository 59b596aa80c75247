// The page exposes nothing for tests. Its store is found through React: every component that reads
// the store holds the store's API among the dependencies of a memoised callback (zustand's useStore),
// and each page element's fiber leads up through those components.
export const FIND_APP_STORE = `(() => {
  const isStore = (value) =>
    value && typeof value.getState === "function" && typeof value.setState === "function" &&
    typeof value.subscribe === "function" && "saveAllArts" in (value.getState() ?? {});
  for (const element of document.querySelectorAll("body *")) {
    const key = Object.keys(element).find((name) => name.startsWith("__reactFiber$"));
    if (!key) continue;
    for (let fiber = element[key]; fiber; fiber = fiber.return) {
      for (let hook = fiber.memoizedState; hook && typeof hook === "object" && "next" in hook; hook = hook.next) {
        const deps = Array.isArray(hook.memoizedState) ? hook.memoizedState[1] : null;
        const store = Array.isArray(deps) ? deps.find(isStore) : null;
        if (store) return store;
      }
    }
  }
  return null;
})()`;
