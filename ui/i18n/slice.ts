// The translator slice of the application store; spread last into the store.
import { LogManager } from "@/diagnostics";
import { createDictionaryCache, type DictionaryCache } from "./dictionaries";
import { DEFAULT_LANGUAGE } from "./languages";
import { translate, type Messages, type TranslationParams } from "./translate";

export interface I18nSlice {
  /** The dictionary in use; empty until the first one is set. */
  messages: Messages;
  isLanguageLoaded: boolean;
  t: (key: string, params?: TranslationParams) => string;
  changeLanguage: (code: string, save?: boolean) => Promise<void>;
  changeMessages: (messages: Messages) => void;
}

/** What the slice needs of the rest of the store: the settings field and its save. */
export interface I18nStoreState {
  language: string;
  saveSettings: () => Promise<unknown>;
  messages: Messages;
  isLanguageLoaded: boolean;
}

export const FALLBACK_WARNING = "Loading Default Messages for EN_US";

const sharedCache = createDictionaryCache();

export function createI18nSlice<S extends I18nStoreState>(
  set: (partial: NoInfer<Partial<S>>) => void,
  get: () => S,
  dictionaries: DictionaryCache = sharedCache,
): I18nSlice {
  async function loadOrFallBack(code: string): Promise<Messages> {
    try {
      return await dictionaries.load(code);
    } catch {
      void LogManager.warn(FALLBACK_WARNING);
      return dictionaries.load(DEFAULT_LANGUAGE);
    }
  }

  return {
    messages: {},
    isLanguageLoaded: false,
    t: (key, params) => translate(get().messages, key, params),
    changeLanguage: async (code, save = true) => {
      const state = get();
      if (state.isLanguageLoaded && code === state.language) return;
      const messages = await loadOrFallBack(code);
      set({ language: code, messages, isLanguageLoaded: true } as Partial<S>);
      if (save) await get().saveSettings();
    },
    changeMessages: (messages) => set({ messages } as Partial<S>),
  };
}
