/**
 * Dictionaries and the translator.
 *
 *   createI18nSlice(set, get, dictionaries?)  the store slice {messages, isLanguageLoaded, t, changeLanguage,
 *                                             changeMessages}; needs `language` and `saveSettings` in the store
 *     t(key, params?)                         text at a dotted key with {{name}} replaced; the key itself when it
 *                                             does not end at a text; a new function with every dictionary, so
 *                                             that a component reading it renders again when the language changes
 *     changeLanguage(code, save = true)       loads the code's dictionary (unknown code or failed load: warning
 *                                             "Loading Default Messages for EN_US" and English), sets language,
 *                                             messages, t and isLanguageLoaded together, then awaits saveSettings
 *     changeMessages(messages)                replaces the dictionary in use (and t)
 *   translate(messages, key, params?)         `t` on a given dictionary
 *   AVAILABLE_LANGUAGES ("en", "es", "fr"), LANGUAGE_LABELS, DEFAULT_LANGUAGE, isLanguageCode(code)
 *   createDictionaryCache(loaders?), DICTIONARY_LOADERS   one chunk per language, each loaded at most once
 *   withHostReason(t, message, failure)      the message followed by the translated reason a host command named
 */
export { AVAILABLE_LANGUAGES, LANGUAGE_LABELS, DEFAULT_LANGUAGE, isLanguageCode, type LanguageCode } from "./languages";
export { translate, type Messages, type TranslationParams } from "./translate";
export { createDictionaryCache, DICTIONARY_LOADERS, type DictionaryCache, type DictionaryLoaders } from "./dictionaries";
export { createI18nSlice, FALLBACK_WARNING, type I18nSlice, type I18nStoreState } from "./slice";
export { hostReasonText, withHostReason } from "./host-reason";
