// Script-API packs as creators ship them: their manifests go out with every version as it came.
import { existsSync, readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { afterEach, describe, expect, it } from "vitest";
import { newAddonPack, type Manifest, type PackAnalysis, type PackPart, type Project } from "@/store/model";
import { art, project, text } from "@/tests/store/fixtures";
import { packageAddonPack } from "./addon-writer";
import { checkAddonPack } from "./checks";
import { fixProjectMetadata } from "./metadata";
import { testRun, memoryFile, type TestRun } from "./writer-test-support";

const SAMPLES = fileURLToPath(new URL("../../../shared/fixtures/scripting-samples/", import.meta.url));
const sampleManifest = (pack: string): Manifest => JSON.parse(readFileSync(`${SAMPLES}${pack}/manifest.json`, "utf8"));

let current: TestRun | undefined;
afterEach(() => current?.bridge.uninstall());

const icon = (name: string) => ({ ...art(name), file: memoryFile(name) });

function part(manifest: Manifest, folderName: string): PackPart {
  return { ...newAddonPack().behaviorPack!, manifest, folderName, importType: "FOLDER", texts: [text("en_US.lang", manifest.header.name, manifest.header.description)] };
}

function addon(behaviorPack: PackPart, resourcePack?: PackPart): Project {
  return project({ packType: "add_on", addonPack: { behaviorPack, ...(resourcePack ? { resourcePack } : {}) }, packAnalysis: {} as PackAnalysis });
}

/** The add-on as packaging writes it, after the default settings' metadata step. */
async function packaged(record: Project) {
  fixProjectMetadata(record, { projectMetadataAuthors: [], projectMetadataAuthorsSelectedType: "OVERRIDE", projectMetadataUrl: undefined });
  current = await testRun(record);
  const result = await packageAddonPack(current.run, { resourcePack: icon("rp.png"), behaviorPack: icon("bp.png") });
  const read = (kind: string, folder: string) => JSON.parse(current!.read(`Content/${kind}/${folder}/manifest.json`));
  return { result, read };
}

describe.skipIf(!existsSync(SAMPLES))("script packs of the real samples", () => {
  it("custom-components keeps its script module, its @minecraft/server 2.0.0 and its pack dependency", async () => {
    const bp = sampleManifest("custom-components/behavior_packs/custom_components");
    const rp = sampleManifest("custom-components/resource_packs/custom_components");
    const record = addon(part(structuredClone(bp), "custom_components"), part(structuredClone(rp), "custom_components"));
    expect(checkAddonPack(record.addonPack)).toEqual({ success: true });
    const { result, read } = await packaged(record);
    expect(result).toEqual({ success: true });
    const written = read("behavior_packs", "custom_components");
    expect(written.modules).toEqual(bp.modules);
    expect(written.dependencies).toEqual(bp.dependencies);
    expect(written.header).toEqual(bp.header);
    expect(read("resource_packs", "custom_components").dependencies).toEqual(rp.dependencies);
  });

  it("howto-gallery-betas beside a resource pack keeps its beta module versions whole", async () => {
    const bp = sampleManifest("howto-gallery-betas/behavior_packs/howto-gallery-betas");
    const rp = sampleManifest("custom-components/resource_packs/custom_components");
    const { result, read } = await packaged(addon(part(structuredClone(bp), "howto-gallery-betas"), part(rp, "custom_components")));
    expect(result).toEqual({ success: true });
    expect(read("behavior_packs", "howto-gallery-betas").dependencies).toEqual([
      { uuid: rp.header.uuid, version: [1, 0, 0] },
      { module_name: "@minecraft/server", version: "2.2.0-beta" },
      { module_name: "@minecraft/server-ui", version: "2.2.0-beta" },
      { module_name: "@minecraft/server-gametest", version: "2.2.0-beta" },
    ]);
  });

  it("a format-3 manifest with text versions passes the checks and is written as it stands", async () => {
    const bp = sampleManifest("custom-components/behavior_packs/custom_components");
    const rp = sampleManifest("custom-components/resource_packs/custom_components");
    for (const manifest of [bp, rp]) {
      manifest.format_version = 3;
      Object.assign(manifest.header, { version: "2.0.0-alpha", min_engine_version: "1.21.70" });
      manifest.modules[0].version = "1.0.0";
      manifest.metadata = { authors: ["Sample Maker"] };
    }
    const record = addon(part(structuredClone(bp), "custom_components"), part(structuredClone(rp), "custom_components"));
    expect(checkAddonPack(record.addonPack)).toEqual({ success: true });
    const { result, read } = await packaged(record);
    expect(result).toEqual({ success: true });
    const written = read("behavior_packs", "custom_components");
    expect(written.format_version).toBe(3);
    expect(written.header).toMatchObject({ version: "2.0.0-alpha", min_engine_version: "1.21.70" });
    expect(written.modules[0].version).toBe("1.0.0");
    expect(written.metadata.authors).toEqual(["Sample Maker"]);
    expect(written.dependencies).toEqual([
      { module_name: "@minecraft/server", version: "2.0.0" },
      { uuid: rp.header.uuid, version: "2.0.0-alpha" },
    ]);
  });
});
