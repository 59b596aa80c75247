// Shared set-up of the store's tests: a fresh store on the fake host bridge.
import { FAKE_APP_DATA, installFakeBridge, type FakeBridge, type FakeBridgeOptions } from "@/host/fake-bridge";
import { createAppStore, loadStoreCode } from "@/app-store/app-store";
import { useStepsStore } from "@/store/steps-store";

export const SESSION_UUID = "0b9f5a52-2d8e-4f4b-9a51-8d1e3f6c7a20";
export const APP_DATA = FAKE_APP_DATA;
export const sessionPath = (uuid = SESSION_UUID) => `${APP_DATA}/Sessions/${uuid}/session.json`;
export const projectJsonPath = (uuid: string) => `${APP_DATA}/Projects/${uuid}/project.json`;

export const HOST_SESSION = { uuid: SESSION_UUID, date: "2026-12-16", changed: false, app_data_path: APP_DATA };

export interface StoreFixture {
  bridge: FakeBridge;
  store: ReturnType<typeof createAppStore>;
}

/** A store whose session is loaded from a host session file, as at page start. */
export async function storeWithSession(options: FakeBridgeOptions = {}): Promise<StoreFixture> {
  const bridge = installFakeBridge({ sessionUuid: SESSION_UUID, ...options });
  bridge.fs.writeFile(sessionPath(), JSON.stringify(HOST_SESSION, null, 4));
  const store = createAppStore();
  await loadStoreCode(store);
  await store.getState().loadSession();
  return { bridge, store };
}

export function resetSteps(): void {
  useStepsStore.setState({ sidebarSteps: { title: [], stepsPath: [] }, steps: 0, currentStep: 0 });
}

/** The web view's local storage, kept in memory. */
export function memoryStorage(): Storage {
  const items = new Map<string, string>();
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    getItem: (key) => items.get(key) ?? null,
    key: (index) => [...items.keys()][index] ?? null,
    removeItem: (key) => void items.delete(key),
    setItem: (key, value) => void items.set(key, String(value)),
  };
}
