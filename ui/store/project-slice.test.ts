import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "@/host/fake-bridge";
import type { createAppStore } from "@/app-store/app-store";
import { art, named, noArts, project, text } from "@/tests/store/fixtures";
import { newTexturePack, newWorldPack } from "./model/templates";
import type { ArtKind, PackType, Project } from "./model/types";
import { useStepsStore } from "./steps-store";
import { APP_DATA, projectJsonPath, resetSteps, sessionPath, storeWithSession } from "@/tests/store/test-support";

let bridge: FakeBridge;
let store: ReturnType<typeof createAppStore>;

beforeEach(async () => {
  resetSteps();
  ({ bridge, store } = await storeWithSession());
});
afterEach(() => {
  bridge.uninstall();
  vi.useRealTimers();
});

const out = (uuid: string, relative: string) => `${APP_DATA}/Projects/${uuid}/out/${relative}`;
const parts = (record: Project | null) => (["skinPack", "worldPack", "dynamicWorldPack", "texturePack", "addonPack"] as const).filter((part) => record?.[part] != null);

describe("createProject without an open project", () => {
  it.each<[PackType, string[]]>([
    ["skin", ["skinPack"]],
    ["world", ["worldPack"]],
    ["dynamic_world", ["dynamicWorldPack"]],
    ["texture", ["texturePack"]],
    ["add_on", ["addonPack"]],
    ["dynamic_world_skin", ["skinPack", "dynamicWorldPack"]],
    ["mashup", ["skinPack", "worldPack", "texturePack"]],
    ["world_skin", []],
    ["none", []],
  ])("%s starts with %j", async (packType, expected) => {
    const created = await store.getState().createProject(packType);
    expect(created?.packType).toBe(packType);
    expect(parts(created)).toEqual(expected);
    expect(created?.creationType).toBe("new");
    expect(created?.uuid).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    expect(created?.arts).toEqual(noArts());
    expect(created?.paths).toEqual({ basePath: "", outPath: "", fileOrFolderPath: "" });
    expect(created?.packAnalysis).toBeNull();
  });

  it("makes a world project with its steps and saves it at once", async () => {
    const created = await store.getState().createProject("world");
    expect(useStepsStore.getState().sidebarSteps.stepsPath).toEqual(["/", "/project/art/", "/project/world/", "/project/package/"]);
    expect(useStepsStore.getState().currentStep).toBe(0);
    expect(JSON.parse(bridge.fs.readText(projectJsonPath(created!.uuid))).uuid).toBe(created!.uuid);
    expect(JSON.parse(bridge.fs.readText(sessionPath())).project.uuid).toBe(created!.uuid);
    expect(created!.dateCreated).toBeLessThanOrEqual(created!.dateUpdated);
  });

  it("gives a new project a copy of the default partner art", async () => {
    const partnerArt = { file: null, path: "/a/defaultPartnerArt.jpg", url_blob_path: "blob:x", virtual_path: "asset:x" };
    store.setState({ defaultPartnerArt: partnerArt });
    const created = await store.getState().createProject("skin");
    expect(created!.arts.partnerArt).toEqual(partnerArt);
    created!.arts.partnerArt!.path = "changed";
    expect(store.getState().defaultPartnerArt!.path).toBe("/a/defaultPartnerArt.jpg");
  });

  it("starts every new project from clean templates", async () => {
    const first = await store.getState().createProject("world");
    store.getState().updateTextName("WORLD", "Typed");
    first!.worldPack!.world!.manifest.header.uuid = "filled-by-packaging";
    await store.getState().createProject(null);
    const second = await store.getState().createProject("world");
    expect(second!.worldPack!.world!.texts[0].packName).toBe("");
    expect(second!.worldPack!.world!.manifest.header.uuid).toBe("");
    expect(second!.uuid).not.toBe(first!.uuid);
  });
});

describe("createProject with an open project", () => {
  async function open(packType: PackType, files: string[] = []) {
    const created = (await store.getState().createProject(packType))!;
    for (const file of files) bridge.fs.writeFile(out(created.uuid, file), "x");
    return created;
  }

  it.each<[PackType, PackType, PackType, string[]]>([
    ["world", "skin", "world_skin", ["skinPack", "worldPack"]],
    ["skin", "world", "world_skin", ["skinPack", "worldPack"]],
    ["skin", "texture", "texture_skin", ["skinPack", "texturePack"]],
    ["world", "texture", "world_texture", ["worldPack", "texturePack"]],
    ["dynamic_world", "texture", "dynamic_world_texture", ["dynamicWorldPack", "texturePack"]],
    ["dynamic_world", "skin", "dynamic_world_skin", ["skinPack", "dynamicWorldPack"]],
    ["mashup", "skin", "world_texture", ["worldPack", "texturePack"]],
    ["mashup", "world", "texture_skin", ["skinPack", "texturePack"]],
    ["mashup", "texture", "world_skin", ["skinPack", "worldPack"]],
    ["dynamic_world_skin", "dynamic_world", "skin", ["skinPack"]],
    ["dynamic_world_skin", "mashup", "mashup", ["skinPack", "dynamicWorldPack", "texturePack"]],
    ["skin", "mashup", "mashup", ["skinPack", "worldPack", "texturePack"]],
  ])("%s with %s becomes %s", async (from, chosen, expected, expectedParts) => {
    await open(from);
    const changed = await store.getState().createProject(chosen);
    expect(changed!.packType).toBe(expected);
    expect(parts(changed)).toEqual(expectedParts);
    expect(useStepsStore.getState().sidebarSteps.stepsPath.length).toBeGreaterThan(1);
  });

  it("keeps the parts it does not toggle", async () => {
    const world = await open("world");
    store.getState().updateTextName("WORLD", "Sky");
    const changed = await store.getState().createProject("skin");
    expect(changed!.uuid).toBe(world.uuid);
    expect(changed!.worldPack!.world!.texts[0].packName).toBe("Sky");
  });

  it("removing the texture pack removes only its folder", async () => {
    const created = await open("world");
    await store.getState().createProject("texture");
    bridge.fs.writeFile(out(created.uuid, "Content/world_template/level.dat"), "x");
    bridge.fs.writeFile(out(created.uuid, "Content/resource_packs/Default_Pack/manifest.json"), "x");
    const changed = await store.getState().createProject("texture");
    expect(changed!.packType).toBe("world");
    expect(bridge.fs.exists(out(created.uuid, "Content/resource_packs"))).toBe(false);
    expect(bridge.fs.exists(out(created.uuid, "Content/world_template/level.dat"))).toBe(true);
  });

  it("removing a part deletes its arts through the art slice, then its folder", async () => {
    const created = await open("world_skin" as PackType);
    store.setState({ project: { ...created, ...named("x"), texturePack: null, dynamicWorldPack: null, addonPack: null, packType: "world_skin" } });
    bridge.fs.writeFile(out(created.uuid, "Content/skin_pack/skins.json"), "{}");
    const deletePackPropsByType = vi.fn(async () => {});
    store.setState({ deletePackPropsByType });
    const changed = await store.getState().createProject("skin");
    expect(deletePackPropsByType).toHaveBeenCalledWith("skin");
    expect(changed!.packType).toBe("world");
    expect(bridge.fs.exists(out(created.uuid, "Content/skin_pack"))).toBe(false);
  });

  it.each<PackType>(["skin", "world", "texture", "dynamic_world", "mashup", "add_on"])("choosing the project's own type %s deletes the project", async (packType) => {
    const created = await open(packType, ["Content/file.txt"]);
    expect(await store.getState().createProject(packType)).toBeNull();
    expect(store.getState().project).toBeNull();
    expect(bridge.fs.exists(`${APP_DATA}/Projects/${created.uuid}`)).toBe(false);
    expect(useStepsStore.getState().sidebarSteps).toEqual({ title: ["packType"], stepsPath: ["/"] });
    expect(JSON.parse(bridge.fs.readText(sessionPath())).project).toBeNull();
  });

  it("does not combine parts that make no pack type together", async () => {
    const created = await open("world");
    const changed = await store.getState().createProject("dynamic_world");
    expect(changed).toEqual(store.getState().project);
    expect(changed!.packType).toBe("world");
    expect(changed!.dynamicWorldPack).toBeNull();
    expect(changed!.uuid).toBe(created.uuid);
  });

  it("null closes the project and removes its folder", async () => {
    const created = await open("skin", ["Content/skin_pack/a.png"]);
    store.setState({ importedOrEditedProject: true });
    expect(await store.getState().createProject(null)).toBeNull();
    expect(store.getState().importedOrEditedProject).toBe(false);
    expect(bridge.fs.exists(`${APP_DATA}/Projects/${created.uuid}`)).toBe(false);
  });
});

describe("folders outside the project are refused", () => {
  it("refuses a uuid that is not a UUID and removes nothing", async () => {
    bridge.fs.writeFile(`${APP_DATA}/settings.json`, "{}");
    store.setState({ project: project({ uuid: "..", packType: "skin", ...named("x") }) });
    await expect(store.getState().createProject(null)).rejects.toThrow("Refused project folder name");
    expect(bridge.fs.exists(`${APP_DATA}/settings.json`)).toBe(true);
    expect(store.getState().project).not.toBeNull();
  });

  it("refuses a part path that leaves the work tree", async () => {
    const created = (await store.getState().createProject("world"))!;
    const texturePack = { ...newTexturePack(), filePath: "../../" };
    store.setState({ project: { ...store.getState().project!, texturePack, packType: "world_texture" } });
    bridge.fs.writeFile(`${APP_DATA}/Projects/${created.uuid}/project.json`, "{}");
    await expect(store.getState().createProject("texture")).rejects.toThrow("Refused work tree path");
    expect(bridge.fs.exists(`${APP_DATA}/Projects/${created.uuid}/project.json`)).toBe(true);
  });
});

describe("saveProject", () => {
  it("writes project.json as compact JSON with in-memory files as empty records", async () => {
    vi.useFakeTimers({ now: 1_700_000_000_000, toFake: ["Date"] });
    const file = new File([new Uint8Array([9])], "icon.png");
    const record = project({
      packType: "texture",
      texturePack: { ...newTexturePack(), file: { zip: "in memory" } },
      arts: { ...noArts(), packIcon: { ...art("pack_icon.png"), file, size: "256x256" }, keyArt: { ...art("k.jpg"), local_path: undefined } },
    });
    store.setState({ project: record });
    await store.getState().saveProject();
    const expected =
      '{"uuid":"3f2c6d2e-8a41-4c55-9d0e-7b1a2c3d4e5f","packType":"texture","addonPack":null,"dateCreated":1,' +
      '"dateUpdated":1700000000000,"worldPack":null,"dynamicWorldPack":null,"skinPack":null,' +
      '"texturePack":{"file":{},"filePath":"","defaultLangIndex":0,"importType":"UNKNOWN",' +
      '"texts":[{"packTextLanguage":"en_US.lang","packName":"","packDescription":"","translations":[]}],' +
      '"manifest":{"format_version":2,"header":{"description":"pack.description","name":"pack.name","uuid":"",' +
      '"version":[],"min_engine_version":[]},"modules":[{"type":"resources","uuid":"","version":[1,0,0]}],' +
      '"dependencies":[],"metadata":{}},"folderName":"Default_Pack"},' +
      '"arts":{"keyArt":{"path":"k.jpg","virtual_path":"","url_blob_path":"","file":null},"partnerArt":null,' +
      '"panorama":null,"marketingArts":[],"storeArts":[],' +
      '"packIcon":{"path":"pack_icon.png","virtual_path":"","url_blob_path":"","file":{},"size":"256x256"},' +
      '"thumbnail":null,"worldIcon":null,"resourcePackIcon":null,"behaviorPackIcon":null,"textureIcon":null},' +
      '"paths":{"basePath":"","outPath":"","fileOrFolderPath":""},"packAnalysis":null,' +
      '"initialAnalyzeResult":null,"creationType":"new"}';
    expect(bridge.fs.readText(projectJsonPath(record.uuid))).toBe(expected);
    expect(store.getState().project!.dateUpdated).toBe(1_700_000_000_000);
    expect(store.getState().project!.arts.packIcon!.file).toBe(file);
  });

  it("writes nothing before the session is loaded, but logs its line", async () => {
    store.setState({ loadedSession: false, project: project() });
    await store.getState().saveProject();
    expect(bridge.fs.exists(projectJsonPath(project().uuid))).toBe(false);
    // The uuid goes with the line as a value, in the log's value format.
    expect(store.getState().outputLogs.at(-1)!.message).toBe(`[DEBUG] [DEBUG] [saving] [saveProject] → Saving Project |  "${project().uuid}"`);
  });
});

describe("isEditing and getColorByPackType", () => {
  it.each([
    ["world", { worldPack: {} }, true],
    ["world", { skinPack: {} }, false],
    ["dynamic_world", { dynamicWorldPack: {} }, true],
    ["skin", { skinPack: {} }, true],
    ["texture", { texturePack: {} }, true],
    ["add_on", { addonPack: {} }, true],
    [undefined, { addonPack: {} }, true],
    ["mashup", {}, false],
    [undefined, {}, false],
  ])("isEditing(%s) of %j is %s", (packType, record, expected) => {
    store.setState({ project: project(record as Partial<Project>) });
    expect(store.getState().isEditing(packType)).toBe(expected);
  });

  it("isEditing is false with no project", () => {
    store.setState({ project: null });
    expect(store.getState().isEditing()).toBe(false);
  });

  it.each([
    ["skin", "skin"],
    ["world", "world"],
    ["dynamic_world", "dynamicWorld"],
    ["add_on", "addOn"],
    ["dynamic_world_skin", "dynamicWorldSkin"],
    ["texture", "texture"],
    ["world_texture", "texture"],
    ["dynamic_world_texture", "texture"],
    ["world_skin", "worldSkin"],
    ["texture_skin", "textureSkin"],
    ["mashup", "mashup"],
    ["none", "skin"],
  ])("%s is coloured %s", (packType, colour) => {
    store.setState({ project: project({ packType: packType as PackType }) });
    expect(store.getState().getColorByPackType()).toBe(colour);
  });
});

describe("step navigation", () => {
  beforeEach(async () => {
    await store.getState().createProject("world");
  });

  it("walks forward to the package step and stops there", () => {
    const routes = [1, 2, 3, 4].map(() => store.getState().goForward());
    expect(routes).toEqual(["/project/art/", "/project/world/", "/project/package/", "/"]);
    expect(useStepsStore.getState().currentStep).toBe(3);
    expect(store.getState().getCurrentStepRoute()).toBe("/project/package/");
  });

  it("walks back to the first step and gives / there", () => {
    useStepsStore.setState({ currentStep: 2 });
    expect([1, 2, 3].map(() => store.getState().goBackward())).toEqual(["/project/art/", "/", "/"]);
    expect(useStepsStore.getState().currentStep).toBe(0);
  });

  it("gives / without a project", () => {
    store.setState({ project: null });
    useStepsStore.setState({ currentStep: 1 });
    expect(store.getState().goForward()).toBe("/");
    expect(store.getState().goBackward()).toBe("/");
    expect(store.getState().getCurrentStepRoute()).toBe("/");
    expect(useStepsStore.getState().currentStep).toBe(1);
  });
});

describe("resets", () => {
  function recordingDeleteArt(delays: Partial<Record<ArtKind, number>> = {}) {
    const finished: ArtKind[] = [];
    const deleteArt = vi.fn((kind: ArtKind) => new Promise<void>((resolve) => setTimeout(() => (finished.push(kind), resolve()), delays[kind] ?? 0)));
    store.setState({ deleteArt });
    return { deleteArt, finished };
  }

  it("resetWorld WORLD waits for all three icon deletions and empties the world part", async () => {
    const created = (await store.getState().createProject("world"))!;
    bridge.fs.writeFile(out(created.uuid, "Content/world_template/level.dat"), "x");
    const icons = { worldIcon: art("w.png"), resourcePackIcon: art("r.png"), behaviorPackIcon: art("b.png") };
    store.setState({ project: { ...store.getState().project!, arts: { ...noArts(), ...icons } } });
    const { finished } = recordingDeleteArt({ worldIcon: 1, resourcePackIcon: 30, behaviorPackIcon: 15 });
    expect(await store.getState().resetWorld("WORLD")).toBe(true);
    expect(finished.sort()).toEqual(["behaviorPackIcon", "resourcePackIcon", "worldIcon"]);
    const after = store.getState().project!;
    expect(after.worldPack).toEqual({});
    expect([after.arts.worldIcon, after.arts.resourcePackIcon, after.arts.behaviorPackIcon]).toEqual([null, null, null]);
    expect(bridge.fs.exists(out(created.uuid, "Content/world_template"))).toBe(false);
    expect(store.getState().isEditing("world")).toBe(true);
  });

  it("resetWorld DYNAMIC_WORLD leaves the three icon slots null", async () => {
    await store.getState().createProject("dynamic_world");
    const icons = { worldIcon: art("w.png"), resourcePackIcon: art("r.png"), behaviorPackIcon: art("b.png") };
    store.setState({ project: { ...store.getState().project!, arts: { ...noArts(), ...icons } } });
    await store.getState().resetWorld("DYNAMIC_WORLD");
    const after = store.getState().project!;
    expect(after.dynamicWorldPack).toEqual({});
    expect([after.arts.worldIcon, after.arts.resourcePackIcon, after.arts.behaviorPackIcon]).toEqual([null, null, null]);
  });

  it.each([
    ["BEHAVIOR_PACK", "behaviorPack", "behaviorPackIcon", "Content/behavior_packs/Default_Pack/manifest.json"],
    ["RESOURCE_PACK", "resourcePack", "resourcePackIcon", "Content/resource_packs/Default_Pack/manifest.json"],
  ] as const)("resetWorld %s on an add-on removes that pack, its folder and its icon", async (kind, pack, icon, file) => {
    const created = (await store.getState().createProject("add_on"))!;
    bridge.fs.writeFile(out(created.uuid, file), "{}");
    store.setState({ project: { ...store.getState().project!, arts: { ...noArts(), [icon]: art("i.png") } } });
    const { deleteArt } = recordingDeleteArt();
    await store.getState().resetWorld(kind);
    expect(deleteArt).toHaveBeenCalledWith(icon);
    expect(store.getState().project!.addonPack![pack]).toBeUndefined();
    expect(store.getState().project!.arts[icon]).toBeNull();
    expect(bridge.fs.exists(out(created.uuid, file))).toBe(false);
  });

  it("resetWorld BEHAVIOR_PACK on a world removes the world's behaviour pack at its own path", async () => {
    const created = (await store.getState().createProject("world"))!;
    const worldPack = { ...newWorldPack(), behaviorPack: { ...newTexturePack(), filePath: "Content/world_template/behavior_packs/BP" } };
    store.setState({ project: { ...store.getState().project!, worldPack } });
    bridge.fs.writeFile(out(created.uuid, "Content/world_template/behavior_packs/BP/manifest.json"), "{}");
    bridge.fs.writeFile(out(created.uuid, "Content/world_template/level.dat"), "x");
    await store.getState().resetWorld("BEHAVIOR_PACK");
    expect(store.getState().project!.worldPack!.behaviorPack).toBeUndefined();
    expect(store.getState().project!.worldPack!.world).toBeDefined();
    expect(bridge.fs.exists(out(created.uuid, "Content/world_template/behavior_packs/BP"))).toBe(false);
    expect(bridge.fs.exists(out(created.uuid, "Content/world_template/level.dat"))).toBe(true);
  });

  it("resetTexture gives a fresh texture pack, ignoring a failed removal", async () => {
    const created = (await store.getState().createProject("texture"))!;
    store.getState().updateResourcePackProps({ folderName: "Mine", filePath: "Content/resource_packs/Mine" }, "TEXTURE_PACK");
    store.setState({ project: { ...store.getState().project!, arts: { ...noArts(), textureIcon: art("t.png") } } });
    bridge.fs.writeFile(out(created.uuid, "Content/resource_packs/Mine/pack_icon.png"), "x");
    bridge.fail("plugin:fs|remove", "busy", 1);
    expect(await store.getState().resetTexture()).toBe(true);
    expect(store.getState().project!.texturePack).toEqual(newTexturePack());
    expect(store.getState().project!.arts.textureIcon).toBeNull();
  });

  it("resets answer false with no project", async () => {
    store.setState({ project: null });
    expect(await store.getState().resetTexture()).toBe(false);
    expect(await store.getState().resetWorld("WORLD")).toBe(false);
  });
});

describe("part updates", () => {
  it("lays members over the world, add-on and texture packs", async () => {
    await store.getState().createProject("add_on");
    store.getState().updateBehaviorPackProps({ folderName: "BP" }, "ADDON");
    store.getState().updateResourcePackProps({ folderName: "RP" }, "ADDON");
    store.getState().updateResourcePackProps({ folderName: "ignored" }, "TEXTURE_PACK");
    store.getState().updateBehaviorPackProps({ folderName: "ignored" }, "TEXTURE_PACK");
    store.getState().updateWorldPackProps({ world: newWorldPack().world });
    const after = store.getState().project!;
    expect(after.addonPack!.behaviorPack!.folderName).toBe("BP");
    expect(after.addonPack!.resourcePack!.folderName).toBe("RP");
    expect(after.addonPack!.behaviorPack!.manifest.modules[0].type).toBe("data");
    expect(after.texturePack).toBeNull();
    expect(after.worldPack!.world).toEqual(newWorldPack().world);
  });

  it("changes a manifest header in new records: a snapshot taken before stays as it was", async () => {
    await store.getState().createProject("add_on");
    const before = store.getState().project!;
    const copy = structuredClone(before);
    store.getState().updateManifestHeader("ADDON_BEHAVIOR_PACK", { version: [2, 0, 0], min_engine_version: "1.x" });
    store.getState().updateManifestHeader("NONE", { version: [9, 9, 9] });
    const after = store.getState().project!;
    expect(before).toEqual(copy);
    expect(after.addonPack!.behaviorPack!.manifest.header).toEqual({ ...copy.addonPack!.behaviorPack!.manifest.header, version: [2, 0, 0], min_engine_version: "1.x" });
    expect(after.addonPack!.resourcePack).toBe(before.addonPack!.resourcePack);
  });
});

describe("importImageFile", () => {
  it("reads a file as an image/png named after its last segment", async () => {
    bridge.fs.writeFile(`${APP_DATA}/Assets/defaultPartnerArt.jpg`, new Uint8Array([1, 2, 3]));
    const file = await store.getState().importImageFile(`${APP_DATA}/Assets/defaultPartnerArt.jpg`);
    expect(file!.name).toBe("defaultPartnerArt.jpg");
    expect(file!.type).toBe("image/png");
    expect(new Uint8Array(await file!.arrayBuffer())).toEqual(new Uint8Array([1, 2, 3]));
  });

  it("gives null for an empty or unreadable file, logging the failure", async () => {
    bridge.fs.writeFile(`${APP_DATA}/empty.png`, new Uint8Array());
    expect(await store.getState().importImageFile(`${APP_DATA}/empty.png`)).toBeNull();
    expect(await store.getState().importImageFile(`${APP_DATA}/missing.png`)).toBeNull();
    expect(store.getState().outputLogs.at(-1)!.message).toContain("[ERROR] [read] [importImageFile] → Error reading file");
  });

  it("reads nothing and reports nothing without the host bridge", async () => {
    bridge.fs.writeFile(`${APP_DATA}/a.png`, new Uint8Array([1]));
    bridge.uninstall();
    store.getState().setOutputLogs([]);
    expect(await store.getState().importImageFile(`${APP_DATA}/a.png`)).toBeNull();
    expect(store.getState().outputLogs).toEqual([]);
    bridge.install();
  });
});

describe("startFreshProject and debugProject", () => {
  it("removes the project folder, closes the project and resets the steps", async () => {
    const created = (await store.getState().createProject("skin"))!;
    store.setState({ importedOrEditedProject: true });
    await store.getState().startFreshProject();
    expect(store.getState().project).toBeNull();
    expect(store.getState().importedOrEditedProject).toBe(false);
    expect(bridge.fs.exists(`${APP_DATA}/Projects/${created.uuid}`)).toBe(false);
    expect(useStepsStore.getState().sidebarSteps.stepsPath).toEqual(["/"]);
  });

  it("describes the open project between separators", async () => {
    await store.getState().createProject("skin");
    store.getState().setOutputLogs([]);
    store.getState().debugProject();
    const messages = store.getState().outputLogs.map((log) => log.message);
    expect(messages[0]).toBe(`[DEBUG] ${"-".repeat(50)}`);
    expect(messages[1]).toBe("[DEBUG] Debugging the context:");
    expect(messages.some((message) => message.startsWith('[DEBUG] pack_type:  "skin"'))).toBe(true);
    expect(messages.at(-2)).toBe("[DEBUG] Debugging the context finished");
    expect(messages).toHaveLength(29);
  });
});

describe("texts of the open project", () => {
  it("carries a world's name and description to its packs", async () => {
    await store.getState().createProject("world");
    const world = store.getState().project!.worldPack!;
    const pack = () => ({ ...newTexturePack(), texts: [text("en_US.lang")] });
    store.getState().updateWorldPackProps({ ...world, behaviorPack: pack(), resourcePack: pack() });
    store.getState().updateTextName("WORLD", "Sky");
    store.getState().updateTextDescription("WORLD", "Up high");
    const after = store.getState().project!.worldPack!;
    expect(after.world!.texts[0]).toMatchObject({ packName: "Sky", packDescription: "Up high" });
    expect(after.behaviorPack!.texts[0]).toMatchObject({ packName: "Sky Behavior Pack", packDescription: "Up high" });
    expect(after.resourcePack!.texts[0]).toMatchObject({ packName: "Sky Resource Pack", packDescription: "Up high" });
  });
});
