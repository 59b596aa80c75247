import { describe, expect, it } from "vitest";
import en from "./dictionaries/en.json";
import es from "./dictionaries/es.json";
import fr from "./dictionaries/fr.json";
import { DICTIONARY_LOADERS } from "./dictionaries";
import { translate, type Messages } from "./translate";

const DOCUMENTS: Record<string, Messages> = { en, es, fr };

const ANALYSIS = [
  "title",
  "defaultPackName",
  "isSkinPack",
  "isWorldPack",
  "isTexturePack",
  "isDynamicWorldPack",
  "isAddonPack",
  "isResourcePack",
  "hasBehaviorPack",
  "hasResourcePack",
  "fileOrFolderPath",
].map((name) => `pack.packAnalysis.${name}`);

/** The keys each language does not carry. */
const LACKING: Record<string, string[]> = {
  en: ["pack.errors.import.noCompatibleContentFound", "pack.import.status.editProject", "project.load", "modals.errors.invalidKey", "modals.errors.invalidValue", ...ANALYSIS],
  es: ["home.none", "modals.textModal.errors.invalidKey", "modals.textModal.errors.invalidValue", ...ANALYSIS],
  fr: ["project.load", "modals.errors.invalidKey", "modals.errors.invalidValue"],
};

const GROUPS = ["windowBar", "auth", "index", "project", "sidebar", "draft", "bw", "pack", "updates", "settings", "modals", "home"];

function leaves(node: Messages, prefix = ""): Map<string, unknown> {
  const found = new Map<string, unknown>();
  for (const [name, value] of Object.entries(node)) {
    const key = prefix ? `${prefix}.${name}` : name;
    if (typeof value === "object" && value !== null && !Array.isArray(value)) {
      for (const [k, v] of leaves(value as Messages, key)) found.set(k, v);
    } else {
      found.set(key, value);
    }
  }
  return found;
}

const placeholders = (text: string) => (text.match(/\{\{\w+\}\}/g) ?? []).sort();
const keysOf = Object.fromEntries(Object.entries(DOCUMENTS).map(([code, doc]) => [code, leaves(doc)]));
const allKeys = new Set(Object.values(keysOf).flatMap((map) => [...map.keys()]));

describe("the three dictionaries", () => {
  it("hold the same keys, less the ones each language lacks", () => {
    for (const [code, keys] of Object.entries(keysOf)) {
      const missing = [...allKeys].filter((key) => !keys.has(key)).sort();
      expect(missing, code).toEqual([...LACKING[code]].sort());
    }
  });

  it("have only texts as leaves, and the twelve groups in order before the settings label", () => {
    for (const [code, doc] of Object.entries(DOCUMENTS)) {
      expect(
        [...keysOf[code].values()].every((value) => typeof value === "string"),
        code,
      ).toBe(true);
      expect(Object.keys(doc), code).toEqual([...GROUPS, "Select Language"]);
    }
  });

  it("give every key two to five parts, except the settings label whose key is its English words", () => {
    const odd = [...allKeys].filter((key) => key.split(".").length < 2 || key.split(".").length > 5);
    expect(odd).toEqual(["Select Language"]);
  });

  it("use the same placeholders for a key in every language", () => {
    for (const key of allKeys) {
      const texts = Object.values(keysOf)
        .filter((keys) => keys.has(key))
        .map((keys) => placeholders(keys.get(key) as string));
      for (const found of texts) expect(found, key).toEqual(texts[0]);
    }
    expect(new Set([...allKeys].flatMap((key) => placeholders((keysOf.fr.get(key) as string) ?? "")))).toEqual(
      new Set([
        "{{type}}",
        "{{fileName}}",
        "{{correctSize}}",
        "{{packName}}",
        "{{count}}",
        "{{number}}",
        "{{name}}",
        "{{reason}}",
        "{{names}}",
        "{{more}}",
        "{{packs}}",
        "{{message}}",
        "{{entry}}",
        "{{needed}}",
        "{{free}}",
        "{{files}}",
        "{{room}}",
        "{{detail}}",
        "{{step}}",
      ]),
    );
  });

  it.each([
    ["en", "pack.errors.featureNotAvailable", "This feature is not available yet"],
    ["en", "bw.unknownError", "Unknown Error please check LOGS"],
    ["en", "bw.coppiedLogsToClipboard", "Coppied Logs to Clipboard"],
    ["en", "project.ounfavorite", "Unfavorite"],
    ["en", "bw.clonningFolder", "Cloning folder"],
    ["en", "pack.world.form.titleDrops", "Tile Drops"],
    ["en", "pack.world.form.entitleDropLoot", "Entity Drops"],
    ["en", "pack.import.status.loadAnyways", "Load Anyway"],
    ["en", "project.views.art.keyArt", "Keyart"],
    ["es", "project.views.art.keyArt", "Arte Principal "],
    ["fr", "project.views.art.keyArt", "Art clé"],
    ["en", "home.selectYourPackType", "Kestovar"],
    ["es", "home.selectYourPackType", "Vosquerel"],
    ["fr", "home.selectYourPackType", "Emballage"],
    ["es", "bw.fileCompatibleError", "Solo se aceptan los siguientes formatos de archivo: "],
    ["fr", "bw.fileCompatibleError", "Seuls les formats de fichiers suivants sont acceptables : "],
    ["fr", "project.selectedPackType", "Type de pack sélectionné : "],
    ["es", "settings.sessionID", "Id de la sesión: "],
    ["fr", "settings.projectID", "ID du Projet : "],
    ["en", "sidebar.languageToggled", "Lenguaje cambiado a Español"],
    ["es", "sidebar.languageToggled", "Language switched to English"],
    ["fr", "sidebar.languageToggled", "Langue changée en Français"],
    ["en", "project.package", "LET THE MAGIC BEGIN"],
    ["es", "Select Language", "Select Language"],
    ["en", "pack.progressMessages.packing_with_love", "Packing with love... 💖"],
    ["en", "pack.packagingWorldPackMessages.explore_new_worlds", "Explore new worlds full of adventures!"],
    ["en", "windowBar.files.saveUnfinishedPackage", "Save Unfinished Package"],
    ["en", "settings.keepAuthorInfo", "Uses only the authors from the manifest if available; otherwise, it falls back to the input authors."],
    [
      "es",
      "updates.updateAvailableMessage",
      "Una nueva versión del vosquerel está disponible. Te recomendamos actualizar a esta versión para posibles nuevas funciones y correcciones de errores.",
    ],
  ])("%s %s", (code, key, text) => {
    expect(keysOf[code].get(key)).toBe(text);
  });

  it("write the package title in capitals in every language", () => {
    for (const keys of Object.values(keysOf)) {
      const title = keys.get("project.package") as string;
      expect(title).toBe(title.toUpperCase());
    }
  });

  it("read the selected pack type line as the home page builds it", () => {
    expect(translate(en, "home.selectedPackType") + translate(en, "home.world")).toBe("Selected Pack Type: World");
    expect(translate(fr, "home.selectedPackType") + translate(fr, "home.world")).toBe("Type de Pack Sélectionné : Monde");
  });

  it("load each language as its own module through the fixed map", async () => {
    for (const [code, doc] of Object.entries(DOCUMENTS)) {
      expect(await DICTIONARY_LOADERS[code as keyof typeof DICTIONARY_LOADERS]()).toEqual(doc);
    }
  });
});
