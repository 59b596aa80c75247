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
  t: I18nSlice["t"];
  isLanguageLoaded: boolean;
}

export const FALLBACK_WARNING = "Loading Default Messages for EN_US";

const sharedCache = createDictionaryCache();

// A new translator with every dictionary: components that read `t` render again when the language changes.
function translatorOf(messages: Messages): I18nSlice["t"] {
  return (key, params) => translate(messages, key, params);
}

export function createI18nSlice<S extends I18nStoreState>(set: (partial: NoInfer<Partial<S>>) => void, get: () => S, dictionaries: DictionaryCache = sharedCache): I18nSlice {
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
    t: translatorOf({}),
    changeLanguage: async (code, save = true) => {
      const state = get();
      if (state.isLanguageLoaded && code === state.language) return;
      const messages = await loadOrFallBack(code);
      set({ language: code, messages, t: translatorOf(messages), isLanguageLoaded: true } as Partial<S>);
      if (save) await get().saveSettings();
    },
    changeMessages: (messages) => set({ messages, t: translatorOf(messages) } as Partial<S>),
  };
}
