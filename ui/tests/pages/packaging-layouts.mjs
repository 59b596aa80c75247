// The files the submission tree holds for each pack type of the complete generated projects
// (tests/pages/harness/packaging-projects.ts), for the packaging tests on the host stand-in and in
// the real window.

export const OUT = "/Users/tester/Library/Application Support/KestovarByVeltrane/Projects/3f2c6d2e-8a41-4c55-9d0e-7b1a2c3d4e5f/out";
export const LANGS = (folder) => [`${folder}texts/en_US.lang`, `${folder}texts/fr_FR.lang`, `${folder}texts/languages.json`];
export const PACK = (folder, content) => [`${folder}manifest.json`, `${folder}pack_icon.png`, ...LANGS(folder), ...content.map((file) => folder + file)];
export const WORLD = [
  ...["manifest.json", "world_icon.jpeg", "levelname.txt", "world_behavior_packs.json", "world_resource_packs.json", "level.dat", "db/000001.ldb", "db/CURRENT"].map(
    (f) => `Content/world_template/${f}`,
  ),
  ...LANGS("Content/world_template/"),
  ...PACK("Content/world_template/behavior_packs/moon_bp/", ["scripts/main.js", "entities/rover.json"]),
  ...PACK("Content/world_template/resource_packs/moon_rp/", ["textures/rover.png", "sounds.json"]),
];
export const SKINS = [
  ...["custom_Knight.png", "customSlim_Archer.png", "custom_Mage.png", "customSlim_Rogue.png", "custom_Bard.png", "customSlim_Monk.png", "skins.json", "manifest.json"].map(
    (f) => `Content/skin_pack/${f}`,
  ),
  ...LANGS("Content/skin_pack/"),
];
export const TEXTURE = (name) => PACK(`Content/resource_packs/${name}/`, []);
export const ADDON = [...PACK("Content/behavior_packs/mobs_bp/", ["scripts/main.js"]), ...PACK("Content/resource_packs/mobs_rp/", [])];
export const ART = (name, packIcon = true) => [
  ...["MarketingKeyArt", "PartnerArt", ...[0, 1, 2, 3, 4, 5].map((i) => `MarketingScreenshot_${i}`)].map((s) => `Marketing Art/${name}_${s}.jpg`),
  ...["Thumbnail_0", "panorama", ...(packIcon ? ["packicon_0"] : []), ...[0, 1, 2, 3, 4, 5].map((i) => `screenshot_${i}`)].map((s) => `Store Art/${name}_${s}.jpg`),
];

// [pack type, run name, files the work tree must hold]
export const TYPES = [
  ["world", "MoonBase", [...WORLD, ...ART("MoonBase")]],
  ["dynamic_world", "MoonBase", [...WORLD, ...ART("MoonBase")]],
  ["skin", "Heroes", [...SKINS, ...ART("Heroes")]],
  ["texture", "Crisp", [...TEXTURE("Crisp"), ...ART("Crisp")]],
  ["world_skin", "MoonBase", [...WORLD, ...SKINS, ...ART("MoonBase")]],
  ["dynamic_world_skin", "MoonBase", [...WORLD, ...SKINS, ...ART("MoonBase")]],
  ["texture_skin", "Heroes", [...SKINS, ...TEXTURE("Crisp"), ...ART("Heroes")]],
  ["world_texture", "MoonBase", [...WORLD, ...TEXTURE("Crisp"), ...ART("MoonBase")]],
  ["dynamic_world_texture", "MoonBase", [...WORLD, ...TEXTURE("Crisp"), ...ART("MoonBase")]],
  ["mashup", "MoonBase", [...WORLD, ...SKINS, ...TEXTURE("MoonBase"), ...ART("MoonBase")]],
  ["add_on", "MobsBp", [...ADDON, ...ART("MobsBp")]],
];
