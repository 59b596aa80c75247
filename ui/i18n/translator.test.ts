import { afterEach, describe, expect, it, vi, type Mock } from "vitest";
import { create } from "zustand";
import { LogManager } from "@/diagnostics";
import { createDictionaryCache, type DictionaryLoaders } from "./dictionaries";
import { AVAILABLE_LANGUAGES, LANGUAGE_LABELS } from "./languages";
import { createI18nSlice, type I18nSlice } from "./slice";
import { translate, type Messages } from "./translate";

const MESSAGES: Messages = {
  pack: {
    errors: {
      imageTooSmall: "Image must be {{correctSize}}",
      mapPackNeedsName: "You need to set a name for the {{type}}",
      fileName: "Image: {{fileName}}, again {{fileName}}, size {{correctSize}}",
    },
  },
  home: { world: "World" },
  "Select Language": "Select Language",
};

describe("translate", () => {
  it.each([
    ["a nested key", "home.world", undefined, "World"],
    ["a key ending at an object", "pack.errors", undefined, "pack.errors"],
    ["a key going on past a text", "home.world.name", undefined, "home.world.name"],
    ["a missing key", "home.none", undefined, "home.none"],
    ["the empty key", "", undefined, ""],
    ["a key of one part", "Select Language", undefined, "Select Language"],
    ["an inherited member name", "constructor", undefined, "constructor"],
    ["one parameter", "pack.errors.imageTooSmall", { correctSize: "800 x 450px" }, "Image must be 800 x 450px"],
    ["an empty parameter", "pack.errors.mapPackNeedsName", { type: "" }, "You need to set a name for the "],
    ["no parameters", "pack.errors.mapPackNeedsName", undefined, "You need to set a name for the {{type}}"],
    ["several parameters, each everywhere", "pack.errors.fileName", { fileName: "a.png", correctSize: 64 }, "Image: a.png, again a.png, size 64"],
    ["parameters of a missing key", "pack.errors.nothing", { type: "x" }, "pack.errors.nothing"],
  ])("%s", (_name, key, params, expected) => {
    expect(translate(MESSAGES, key, params)).toBe(expected);
  });
});

describe("the language constants", () => {
  it("list en, es, fr with their own names", () => {
    expect(AVAILABLE_LANGUAGES).toEqual(["en", "es", "fr"]);
    expect(LANGUAGE_LABELS).toEqual({ en: "English", es: "Español", fr: "Français" });
  });
});

interface TestState extends I18nSlice {
  language: string;
  saveSettings: () => Promise<boolean>;
}

type LoaderMocks = Record<keyof DictionaryLoaders, Mock<() => Promise<Messages>>>;

function setup(loaders: Partial<LoaderMocks> = {}) {
  const load: LoaderMocks = {
    en: vi.fn(async () => ({ home: { world: "World" } }) as Messages),
    es: vi.fn(async () => ({ home: { world: "Mundo" } }) as Messages),
    fr: vi.fn(async () => ({ home: { world: "Monde" } }) as Messages),
    ...loaders,
  };
  const saveSettings = vi.fn(async () => true);
  const store = create<TestState>()((set, get) => ({
    language: "en",
    saveSettings,
    ...createI18nSlice(set, get, createDictionaryCache(load)),
  }));
  return { store, load, saveSettings };
}

afterEach(() => vi.restoreAllMocks());

describe("the translator slice", () => {
  it("translates every key to itself before the first dictionary", () => {
    const { store } = setup();
    expect(store.getState().isLanguageLoaded).toBe(false);
    expect(store.getState().t("home.world")).toBe("home.world");
  });

  it("sets language, messages and the loaded flag together, then saves", async () => {
    const { store, saveSettings } = setup();
    await store.getState().changeLanguage("fr");
    expect(store.getState()).toMatchObject({ language: "fr", isLanguageLoaded: true });
    expect(store.getState().t("home.world")).toBe("Monde");
    expect(saveSettings).toHaveBeenCalledTimes(1);
  });

  it("does not save when asked not to", async () => {
    const { store, saveSettings } = setup();
    await store.getState().changeLanguage("es", false);
    expect(store.getState().t("home.world")).toBe("Mundo");
    expect(saveSettings).not.toHaveBeenCalled();
  });

  it("does nothing when the language is already loaded", async () => {
    const { store, load, saveSettings } = setup();
    await store.getState().changeLanguage("fr", false);
    await store.getState().changeLanguage("fr");
    expect(load.fr).toHaveBeenCalledTimes(1);
    expect(saveSettings).not.toHaveBeenCalled();
  });

  it("loads each dictionary once and keeps it for switching back", async () => {
    const { store, load } = setup();
    for (const code of ["fr", "es", "fr", "es", "en", "fr"]) await store.getState().changeLanguage(code, false);
    expect([load.en.mock.calls.length, load.es.mock.calls.length, load.fr.mock.calls.length]).toEqual([1, 1, 1]);
    expect(store.getState().t("home.world")).toBe("Monde");
  });

  it.each([["de"], ["constructor"]])("falls back to English for the unknown code %s, keeping and saving the code", async (code) => {
    const warn = vi.spyOn(LogManager, "warn").mockResolvedValue(undefined);
    const { store, saveSettings, load } = setup();
    await store.getState().changeLanguage(code);
    expect(warn).toHaveBeenCalledWith("Loading Default Messages for EN_US");
    expect(store.getState().language).toBe(code);
    expect(store.getState().t("home.world")).toBe("World");
    expect(load.en).toHaveBeenCalledTimes(1);
    expect(saveSettings).toHaveBeenCalledTimes(1);
  });

  it("falls back to English when a dictionary fails to load", async () => {
    vi.spyOn(LogManager, "warn").mockResolvedValue(undefined);
    const { store } = setup({ es: vi.fn(async () => Promise.reject(new Error("chunk failed"))) });
    await store.getState().changeLanguage("es", false);
    expect(store.getState()).toMatchObject({ language: "es", isLanguageLoaded: true });
    expect(store.getState().t("home.world")).toBe("World");
  });

  it("fails and keeps the previous dictionary when English cannot be loaded either", async () => {
    vi.spyOn(LogManager, "warn").mockResolvedValue(undefined);
    const broken = vi.fn(async () => Promise.reject(new Error("gone")));
    const { store, saveSettings } = setup({ en: broken, es: broken });
    await store.getState().changeLanguage("fr", false);
    await expect(store.getState().changeLanguage("es")).rejects.toThrow("gone");
    expect(store.getState().language).toBe("fr");
    expect(store.getState().t("home.world")).toBe("Monde");
    expect(saveSettings).not.toHaveBeenCalled();
  });

  it("gives t a new identity with each dictionary, and keeps it while the dictionary stays", async () => {
    const { store } = setup();
    const first = store.getState().t;
    store.setState({ language: "en" });
    expect(store.getState().t).toBe(first);
    await store.getState().changeLanguage("fr", false);
    const french = store.getState().t;
    expect(french).not.toBe(first);
    store.getState().changeMessages({ home: { world: "Welt" } });
    expect(store.getState().t).not.toBe(french);
    expect(french("home.world")).toBe("Monde");
  });

  it("changeMessages replaces the dictionary in use", () => {
    const { store } = setup();
    store.getState().changeMessages({ home: { world: "Welt" } });
    expect(store.getState().t("home.world")).toBe("Welt");
  });
});
