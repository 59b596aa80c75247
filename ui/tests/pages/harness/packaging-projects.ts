// Complete projects of every pack type made of generated content, and the skin masks loaded, for the
// packaging tests on the host stand-in and in the real window.
import "./entry";
import JSZip from "jszip";
import { cleanUnusedPixels, loadMasks } from "@/art";
import { project, text } from "@/tests/store/fixtures";
import { newAddonPack, newDynamicWorldPack, newSkinPack, newTexturePack, newWorldPack } from "@/store/model/templates";
import { isKeptArchive, type Art, type KeptArchive, type PackAnalysis, type PackPart, type PackType, type Project, type Skin } from "@/store/model/types";

interface ArtHelpers {
  imageFile: (width: number, height: number, name: string, type?: string, colour?: string) => Promise<File>;
  decode: (file: Blob) => Promise<{ width: number; height: number; rgba: number[] | null; head: number[] }>;
}
export const helpers = (window as unknown as { kv: ArtHelpers }).kv;

/** The bytes of the kept archives of the generated projects, by their place in the project folder. */
const keptBytes = new Map<string, Uint8Array>();

/** A part's kept archive as an import leaves it; its bytes go to the project folder with `placeKeptArchives`. */
export async function zipOf(files: Record<string, string>): Promise<KeptArchive> {
  const archive = new JSZip();
  for (const [name, content] of Object.entries(files)) archive.file(name, content);
  const place = `kept-archives/${keptBytes.size}.zip`;
  keptBytes.set(place, await archive.generateAsync({ type: "uint8array" }));
  return { archivePath: place, entriesBelow: "", leftOut: [] };
}

/** Writes the project's kept archives into its folder through `write`; the parts then name them there. */
export async function placeKeptArchives(record: Project, projectFolder: string, write: (path: string, bytes: Uint8Array) => Promise<void> | void) {
  const holders = [record.worldPack, record.dynamicWorldPack, record.addonPack];
  const parts = holders.flatMap((holder) => Object.values(holder ?? {}) as (PackPart | null)[]);
  for (const part of [...parts, record.texturePack]) {
    const kept = part?.file;
    if (!part || !isKeptArchive(kept) || !keptBytes.has(kept.archivePath)) continue;
    const path = `${projectFolder}/${kept.archivePath}`;
    await write(path, keptBytes.get(kept.archivePath)!);
    part.file = { ...kept, archivePath: path };
  }
}

/** An art as an upload leaves it: the file in memory, displayed through its object URL. */
async function art(width: number, height: number, name: string, type = "image/jpeg"): Promise<Art> {
  const file = await helpers.imageFile(width, height, name, type);
  return { path: "", virtual_path: "", url_blob_path: URL.createObjectURL(file), file };
}

export async function completeArts(): Promise<Project["arts"]> {
  const list = (count: number, width: number, height: number, prefix: string) => Promise.all(Array.from({ length: count }, (_, i) => art(width, height, `${prefix}${i}.jpg`)));
  const marketingArts = (await list(6, 1920, 1080, "shot")).map((shot, i) => ({ ...shot, favorite: i < 5 }));
  return {
    keyArt: await art(1920, 1080, "key.jpg"),
    partnerArt: await art(1920, 1080, "partner.jpg"),
    panorama: await art(2000, 450, "panorama.jpg"),
    marketingArts,
    storeArts: await list(6, 800, 450, "store"),
    packIcon: await art(256, 256, "icon.jpg"),
    thumbnail: null,
    worldIcon: await art(800, 450, "world_icon.jpeg"),
    resourcePackIcon: await art(256, 256, "rp.png", "image/png"),
    behaviorPackIcon: await art(256, 256, "bp.png", "image/png"),
    textureIcon: await art(256, 256, "texture.png", "image/png"),
  };
}

function versioned(part: PackPart, name: string, folderName: string): PackPart {
  part.texts = [text("en_US.lang", name, `About ${name}`), text("fr_FR.lang", `${name} FR`, `À propos de ${name}`)];
  part.manifest.header.version = [1, 0, 0];
  part.manifest.header.min_engine_version = [1, 20, 0];
  part.folderName = folderName;
  return part;
}

async function worldPackOf(dynamic: boolean) {
  const pack = dynamic ? newDynamicWorldPack() : newWorldPack();
  const world = pack.world!;
  world.texts = [text("en_US.lang", "Moon Base", "A base on the moon"), text("fr_FR.lang", "Base lunaire", "Une base sur la lune")];
  world.manifest.header.base_game_version = [1, 21, 50];
  world.importType = "FILE";
  world.file = await zipOf({ "level.dat": "level", "levelname.txt": "old name", "db/000001.ldb": "chunks", "db/CURRENT": "MANIFEST-1" });
  const addon = newAddonPack();
  pack.behaviorPack = versioned(addon.behaviorPack!, "Moon Base BP", "moon_bp");
  pack.resourcePack = versioned(addon.resourcePack!, "Moon Base RP", "moon_rp");
  pack.behaviorPack.file = await zipOf({ "scripts/main.js": "// moon", "entities/rover.json": "{}" });
  pack.resourcePack.file = await zipOf({ "textures/rover.png": "png", "sounds.json": "{}" });
  return pack;
}

async function skinFile(name: string): Promise<File> {
  return helpers.imageFile(64, 64, name, "image/png", "#c04080");
}

async function skinPackOf(names: readonly (readonly [string, Skin["model"], Skin["price"]])[]) {
  const pack = newSkinPack();
  pack.texts = [text("en_US.lang", "Heroes"), text("fr_FR.lang", "Héros")];
  pack.manifest.format_version = 1;
  pack.manifest.header.description = "Six heroes";
  pack.skinResolution = "64x64";
  pack.skinList = await Promise.all(
    names.map(async ([name, model, price]) => ({ name, model, price, file_name: `${name}.png`, file_path: "", url_blob_path: "", file: await skinFile(`${name}.png`) })),
  );
  // Each language names the skins its own way, so that a round trip shows which language a name came from.
  for (const packText of pack.texts) {
    const french = packText.packTextLanguage.startsWith("fr");
    packText.translations = names.map(([name]) => ({ key: name.replace(/[^A-Za-z0-9_.-]/g, ""), value: french ? `${name} le brave` : name }));
  }
  return pack;
}

const SIX_SKINS = [
  ["Knight", "default", "paid"],
  ["Archer", "slim", "paid"],
  ["Mage", "default", "free"],
  ["Rogue", "slim", "paid"],
  ["Bard", "default", "free"],
  ["Monk", "slim", "paid"],
] as const;

/** A project of the type with every part, text, version and art a normal run needs. */
export async function completeProject(
  packType: PackType,
  options: { skins?: typeof SIX_SKINS | (readonly [string, Skin["model"], Skin["price"]])[]; importedTexture?: boolean } = {},
): Promise<Project> {
  const has = (...types: string[]) => types.includes(packType);
  const record = project({ packType, packAnalysis: {} as PackAnalysis, arts: await completeArts() });
  if (has("world", "world_skin", "world_texture", "mashup")) record.worldPack = await worldPackOf(false);
  if (has("dynamic_world", "dynamic_world_skin", "dynamic_world_texture")) record.dynamicWorldPack = await worldPackOf(true);
  if (has("skin", "world_skin", "dynamic_world_skin", "texture_skin", "mashup")) record.skinPack = await skinPackOf(options.skins ?? SIX_SKINS);
  if (has("texture", "texture_skin", "world_texture", "dynamic_world_texture", "mashup")) {
    const texturePack = versioned(newTexturePack(), "Crisp", "Crisp_RP");
    texturePack.manifest.format_version = 1;
    texturePack.importType = "FOLDER";
    if (options.importedTexture) texturePack.filePath = "Content/resource_packs/Crisp_RP/";
    record.texturePack = texturePack;
  }
  if (has("add_on")) {
    const addon = newAddonPack();
    versioned(addon.behaviorPack!, "Mobs BP", "mobs_bp/");
    versioned(addon.resourcePack!, "Mobs RP", "mobs_rp/");
    Object.assign(addon.resourcePack!.manifest, { subpacks: [{ folder_name: "low", name: "Low", memory_tier: 0 }] });
    addon.behaviorPack!.manifest.dependencies = [{ module_name: "@minecraft/server", version: "1.8.0-beta" }];
    addon.behaviorPack!.file = await zipOf({ "scripts/main.js": "// mobs" });
    record.addonPack = addon;
  }
  return record;
}

/** The masks have loaded once an opaque skin comes back with the unused corner made transparent. */
async function masksReady(): Promise<boolean> {
  const probe = document.createElement("canvas");
  probe.width = probe.height = 64;
  const context = probe.getContext("2d")!;
  context.fillRect(0, 0, 64, 64);
  return [true, false].every((slim) => cleanUnusedPixels(probe, slim, true).getContext("2d")!.getImageData(60, 0, 1, 1).data[3] === 0);
}

/** Starts loading the skin masks and waits until they have loaded. */
export async function masksLoaded(): Promise<void> {
  loadMasks();
  for (let i = 0; !(await masksReady()); i++) {
    if (i === 250) throw new Error("The skin masks did not load");
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}
