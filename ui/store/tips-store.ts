import { create } from "zustand";
import { persist, type PersistStorage, type StorageValue } from "zustand/middleware";

export interface TipsState {
  tips: Record<string, boolean>;
  setTip: (id: string, value: boolean) => void;
  isTipSeen: (id: string) => boolean;
}

type PersistedTips = Pick<TipsState, "tips">;

export const TIPS_STORAGE_KEY = "tips-storage";
const TIPS_VERSION = 0;

function pageStorage(): Storage | undefined {
  try {
    return typeof window === "undefined" ? undefined : window.localStorage;
  } catch {
    return undefined;
  }
}

// Only a record of our own version is taken back; anything else shows every tip again.
const tipsStorage: PersistStorage<PersistedTips> = {
  getItem: (name) => {
    const text = pageStorage()?.getItem(name);
    if (!text) return null;
    try {
      const record = JSON.parse(text) as StorageValue<PersistedTips>;
      const tips = record?.state?.tips;
      if (record?.version !== TIPS_VERSION || !tips || typeof tips !== "object") return null;
      return { state: { tips }, version: TIPS_VERSION };
    } catch {
      return null;
    }
  },
  setItem: (name, value) => {
    try {
      pageStorage()?.setItem(name, JSON.stringify(value));
    } catch {
      // Storage full or refused: the tips stay in memory for this run.
    }
  },
  removeItem: (name) => pageStorage()?.removeItem(name),
};

export function createTipsStore() {
  return create<TipsState>()(
    persist(
      (set, get) => ({
        tips: {},
        setTip: (id, value) => set({ tips: { ...get().tips, [id]: value } }),
        isTipSeen: (id) => get().tips[id] === true,
      }),
      {
        name: TIPS_STORAGE_KEY,
        version: TIPS_VERSION,
        storage: tipsStorage,
        partialize: (state): PersistedTips => ({ tips: state.tips }),
      },
    ),
  );
}

export const tipsStore = createTipsStore();
