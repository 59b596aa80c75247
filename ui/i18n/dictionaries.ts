// Each language is its own chunk, loaded the first time it is asked for and kept for the page's life.
import { isLanguageCode, type LanguageCode } from "./languages";
import type { Messages } from "./translate";

export type DictionaryLoaders = Record<LanguageCode, () => Promise<Messages>>;

/** A fixed map from code to loader, so no import path is ever built from a code. */
export const DICTIONARY_LOADERS: DictionaryLoaders = {
  en: () => import("./dictionaries/en.json").then((module) => module.default as Messages),
  es: () => import("./dictionaries/es.json").then((module) => module.default as Messages),
  fr: () => import("./dictionaries/fr.json").then((module) => module.default as Messages),
};

export interface DictionaryCache {
  /** The dictionary of a known code; rejects for an unknown code or a failed load. */
  load(code: string): Promise<Messages>;
}

export function createDictionaryCache(loaders: DictionaryLoaders = DICTIONARY_LOADERS): DictionaryCache {
  const loaded = new Map<LanguageCode, Promise<Messages>>();
  return {
    load(code) {
      if (!isLanguageCode(code)) return Promise.reject(new Error(`No dictionary for the language "${code}"`));
      let pending = loaded.get(code);
      if (!pending) {
        pending = loaders[code]();
        loaded.set(code, pending);
        // A failed load may be tried again later.
        pending.catch(() => loaded.delete(code));
      }
      return pending;
    },
  };
}
