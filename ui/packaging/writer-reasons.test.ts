import { afterEach, describe, expect, it } from "vitest";
import en from "@/i18n/dictionaries/en.json";
import es from "@/i18n/dictionaries/es.json";
import fr from "@/i18n/dictionaries/fr.json";
import { translate, type Messages, type TranslationParams } from "@/i18n";
import { newAddonPack, newDynamicWorldPack, newWorldPack, type PackAnalysis, type PackPart, type Project } from "@/store/model";
import { art, project, text } from "@/tests/store/fixtures";
import { packageAddonPack } from "./addon-writer";
import type { PackResult } from "./pack-result";
import { resultText } from "./toasts";
import { packageDynamicWorldPack, packageWorldPack } from "./world-writer";
import { KEPT_ARCHIVES, keptArchive, memoryFile, testRun, type TestRun } from "./writer-test-support";

let current: TestRun | undefined;
afterEach(() => current?.bridge.uninstall());

const icon = (name: string) => ({ ...art(name), file: memoryFile(name, `bytes of ${name}`) });
const ICONS = { world: icon("world.png"), resourcePack: icon("rp.png"), behaviorPack: icon("bp.png") };
const translator = (messages: Messages) => (key: string, params?: TranslationParams) => translate(messages, key, params);

function keeping(part: PackPart, name: string): PackPart {
  part.texts = [text("en_US.lang", "Moon", "A base")];
  part.file = keptArchive(`${KEPT_ARCHIVES}/${name}.zip`);
  return part;
}

function worldProject(packType: "world" | "dynamic_world"): Project {
  const pack = packType === "world" ? newWorldPack() : newDynamicWorldPack();
  keeping(pack.world!, "moon");
  const holder = packType === "world" ? { worldPack: pack } : { dynamicWorldPack: pack };
  return project({ packType, ...holder, packAnalysis: {} as PackAnalysis });
}

function addonProject(): Project {
  const addon = newAddonPack();
  addon.behaviorPack = { ...keeping(addon.behaviorPack!, "mobs_bp"), folderName: "mobs_bp" };
  addon.resourcePack = { ...addon.resourcePack!, folderName: "mobs_rp", texts: [text("en_US.lang", "Mobs", "More mobs")] };
  return project({ packType: "add_on", addonPack: addon, packAnalysis: {} as PackAnalysis });
}

const WRITERS: [string, () => Project, (test: TestRun) => Promise<PackResult>, string][] = [
  ["the world", () => worldProject("world"), (test) => packageWorldPack(test.run, ICONS), "Failed to save World File"],
  ["the dynamic world", () => worldProject("dynamic_world"), (test) => packageDynamicWorldPack(test.run, ICONS), "Failed to save World File"],
  ["the add-on", addonProject, (test) => packageAddonPack(test.run, ICONS), "Failed to save Behavior Pack File"],
];

describe("a kept archive the host could not unpack", () => {
  it.each(WRITERS)("fails %s with its message followed by the host's reason", async (_, record, write, message) => {
    current = await testRun(record());
    current.bridge.handle("decompress_zip_file", () => ({ reason: "no_space", values: {} }));
    const result = await write(current);
    expect(result).toMatchObject({ success: false, failure: { reason: "no_space", values: {} } });
    expect(current.errorFlag()).toBe(true);
    expect(resultText(translator(en), result)).toBe(`${message}: there is no space left on the disk.`);
  });

  it("names the damaged entry, in the run's language", async () => {
    current = await testRun(worldProject("world"));
    current.bridge.handle("decompress_zip_file", () => ({ reason: "damaged_entry", values: { entry: "db/CURRENT" } }));
    const result = await packageWorldPack(current.run, ICONS);
    expect(resultText(translator(fr), result)).toBe(
      "Échec de l'enregistrement du fichier du monde : l’archive est endommagée : « db/CURRENT » ne se relit pas tel qu’il a été enregistré.",
    );
    expect(resultText(translator(es), result)).toMatch(/^No se pudo guardar el archivo del mundo: .*db\/CURRENT.*\.$/);
  });

  it.each<[string, unknown]>([
    ["a plain false", false],
    ["a rejection", new Error("malformed arguments")],
  ])("keeps the writer's message alone for %s", async (_, answer) => {
    current = await testRun(worldProject("world"));
    current.bridge.handle("decompress_zip_file", () => {
      if (answer instanceof Error) throw answer;
      return answer;
    });
    const result = await packageWorldPack(current.run, ICONS);
    expect(result).toEqual({ success: false, message: "pack.errors.packaging.failedToSaveWorldFile" });
    expect(resultText(translator(en), result)).toBe("Failed to save World File");
  });
});
