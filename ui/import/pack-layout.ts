// Second pass of the analysis: which parts the content holds and where their files lie.
import { LogManager } from "@/diagnostics";
import type { AnalysedPackFolder, AnalysisArt, AnalysisIcon, InitialAnalyzeResult, PackAnalysis } from "@/store/model/types";
import type { ImportArchive } from "./archive";
import { containingFolder, hasArtExtension, lastSegment, liesInFolder } from "./entry-names";
import { checkForDynamicWorld, checkForSkinPack } from "./manifest-checks";
import { NAMES_PER_PAUSE, pauseForFrames } from "./pauses";

function emptyPackFolder(): AnalysedPackFolder {
  return { textFiles: [], packIcon: null, langJson: "", path: "", folderName: "", manifest: "" };
}

export function newPackAnalysis(initial: InitialAnalyzeResult, defaultPackName: string, fileOrFolderPath: string, isFolder: boolean): PackAnalysis {
  return {
    isSkinPack: false,
    isTexturePack: initial.isTexturePack,
    isWorldPack: false,
    isAddonPack: initial.isMcAddon,
    isDynamicWorldPack: false,
    isResourcePack: initial.isResourcePack,
    hasContent: initial.hasContent,
    defaultPackName,
    skinPackPaths: { skinFiles: [], textFiles: [], manifest: "", text_json: "", skins_json: "" },
    worldPackFilePaths: {
      textFiles: [],
      world_icon: null,
      manifest: "",
      textJson: "",
      world_behavior_packs_json: "",
      world_resource_packs_json: "",
      path: "",
    },
    hasBehaviorPack: false,
    behaviorPack: emptyPackFolder(),
    hasResourcePack: false,
    resourcePack: emptyPackFolder(),
    hasMarketingArts: false,
    hasStoreArts: false,
    arts: {
      textureIcon: null,
      keyArt: null,
      partnerArt: null,
      panorama: null,
      packIcon: null,
      thumbnail: null,
      worldIcon: null,
      resourcePackIcon: null,
      behaviorPackIcon: null,
      marketingArts: [],
      storeArts: [],
    },
    fileOrFolderPath,
    pathToReplace: null,
    isFolder,
  };
}

const icon = (path: string): AnalysisIcon => ({ path, url_blob_path: "", file: null });
const art = (path: string): AnalysisArt => ({ path });

/** `s` holds a name the first pass recorded; a name it never found matches nothing. */
const holds = (s: string, recorded: string) => recorded !== "" && s.includes(recorded);

/** The first segment of `text` after `marker`. */
function segmentAfter(text: string, marker: string): string {
  const at = text.indexOf(marker);
  return text.slice(at < 0 ? 0 : at + marker.length).split("/")[0];
}

/** The text before the first `marker` when it starts after position 0; null otherwise. */
function textBefore(name: string, marker: string): string | null {
  const at = name.indexOf(marker);
  return at > 0 ? name.slice(0, at) : null;
}

type Side = "behaviorPack" | "resourcePack";

/** Who a texts folder under "Content/" belongs to. */
type TextsOwner = Side | "worldResourcePack" | "world" | "skin";

class LayoutPass {
  /** The folder a pack whose manifest lies at the top lands in: the source's name, an archive's without its extension. */
  private readonly flatPackFolder: string;
  /** Some name under "Content/" was looked at: the content is classified at the end. */
  private sawContent = false;
  /**
   * The pack of "Content/world_template/resource_packs/", kept apart until the end: a texture pack
   * beside the world takes `resourcePack`, and neither may overwrite the other.
   */
  private readonly worldResourcePack = emptyPackFolder();
  private sawWorldResourcePack = false;

  constructor(
    private readonly a: PackAnalysis,
    private readonly initial: InitialAnalyzeResult,
    private readonly archive: ImportArchive | null,
    /** The folder of a skin pack shared on its own, without "Content/" ("" at the top); null when none. */
    private readonly bareSkinPack: string | null,
    /** The one top folder ("My World/") that a world shared without "Content/" was zipped in; null when none. */
    private readonly worldTopFolder: string | null,
  ) {
    this.flatPackFolder = a.isFolder ? lastSegment(a.fileOrFolderPath) : a.defaultPackName || lastSegment(a.fileOrFolderPath);
  }

  private get sourceEndsWithContent(): boolean {
    return this.a.fileOrFolderPath.replace(/\\/g, "/").endsWith("Content/");
  }

  private isDynamicWorld(name: string): Promise<boolean> {
    return checkForDynamicWorld(this.archive, name, this.a.fileOrFolderPath);
  }

  /** A resource-pack icon: the texture icon of a texture pack, else the pack's own. */
  private resourceIcon(path: string): void {
    if (this.initial.isTexturePack) this.a.arts.textureIcon = art(path);
    else this.a.resourcePack.packIcon = icon(path);
  }

  /** Visits one name; a promise only where a manifest is read. */
  visit(n: string): Promise<void> | undefined {
    const a = this.a;
    if (!a.pathToReplace) {
      if (n.includes("Content/")) a.pathToReplace = textBefore(n, "Content/") ?? a.pathToReplace;
      else if (n.includes("Marketing Art/")) a.pathToReplace = textBefore(n, "Marketing Art/") ?? a.pathToReplace;
      else a.pathToReplace = textBefore(n, "Store Art/") ?? a.pathToReplace;
    }
    const s = a.pathToReplace && n.includes(a.pathToReplace) ? n.split(a.pathToReplace).join("") : n;
    if (this.visitArt(n, s)) return undefined;
    if (s.includes("Content/")) {
      this.sawContent = true;
      return this.visitContent(n, s);
    }
    if (this.bareSkinPack !== null) this.visitBareSkinPack(s);
    else if (!this.initial.hasWorldFiles) this.visitPackLayout(n, s);
    else return this.visitWorldLayout(n, s);
    return undefined;
  }

  private visitArt(n: string, s: string): boolean {
    const a = this.a;
    const marketing = s.includes("Marketing Art/");
    if (!marketing && !s.includes("Store Art/")) return false;
    const lower = n.toLowerCase();
    const isArt = hasArtExtension(lower);
    if (marketing) {
      a.hasMarketingArts = true;
      if (isArt && lower.includes("screenshot")) a.arts.marketingArts.push(art(s));
      if (isArt && lower.includes("marketingkeyart")) a.arts.keyArt = art(s);
      if (isArt && lower.includes("partnerart")) a.arts.partnerArt = art(s);
      return true;
    }
    a.hasStoreArts = true;
    if (isArt && lower.includes("screenshot")) a.arts.storeArts.push(art(s));
    if (isArt && lower.includes("packicon")) a.arts.packIcon = art(s);
    if (isArt && lower.includes("panorama")) a.arts.panorama = art(s);
    if (isArt && lower.includes("thumbnail")) a.arts.thumbnail = art(s);
    return true;
  }

  private recordContentPack(owner: Side | "worldResourcePack", marker: string, s: string): void {
    const folder = segmentAfter(s, marker);
    const pack = this.packOf(owner);
    pack.path = marker + folder;
    pack.manifest = marker + folder + "/manifest.json";
    pack.folderName = folder;
    if (owner === "behaviorPack") this.a.hasBehaviorPack = true;
    else if (owner === "resourcePack") this.a.hasResourcePack = true;
    else this.sawWorldResourcePack = true;
  }

  private packOf(owner: Side | "worldResourcePack"): AnalysedPackFolder {
    return owner === "worldResourcePack" ? this.worldResourcePack : this.a[owner];
  }

  /** The texts-folder owners under "Content/", in the order the rules test them. */
  private contentTextsOwner(s: string): TextsOwner | null {
    if (s.includes("Content/resource_packs/")) return "resourcePack";
    if (s.includes("Content/behavior_packs/") || s.includes("Content/world_template/behavior_packs/")) return "behaviorPack";
    if (s.includes("Content/world_template/resource_packs/")) return "worldResourcePack";
    if (s.includes("Content/world_template/texts/")) return "world";
    if (s.includes("Content/skin_pack")) return "skin";
    return null;
  }

  private async visitContent(n: string, s: string): Promise<void> {
    const a = this.a;
    if (s.endsWith("manifest.json") && (await this.visitContentManifest(n, s))) return;
    if (s.endsWith("pack_icon.png")) {
      if (s.includes("behavior_packs/")) return void (a.behaviorPack.packIcon = icon(s));
      // A world's own resource pack is never a texture pack: its icon stays its own.
      if (s.includes("Content/world_template/resource_packs/")) return void (this.worldResourcePack.packIcon = icon(s));
      if (s.includes("resource_packs/")) return this.resourceIcon(s);
    }
    if (s.endsWith("/texts/languages.json")) {
      const owner = this.contentTextsOwner(s);
      if (owner === "world") return void (a.worldPackFilePaths.textJson = s);
      if (owner === "skin") return void (a.skinPackPaths.text_json = s);
      if (owner) return void (this.packOf(owner).langJson = s);
    }
    if (s.includes("/texts/") && s.endsWith(".lang")) {
      const owner = this.contentTextsOwner(s);
      if (owner === "world") return void a.worldPackFilePaths.textFiles.push(s);
      if (owner === "skin") return void a.skinPackPaths.textFiles.push(s);
      if (owner) return void this.packOf(owner).textFiles.push(s);
    }
    const world = a.worldPackFilePaths;
    if (s.includes("Content/skin_pack/skins.json") && !a.skinPackPaths.skins_json) a.skinPackPaths.skins_json = s;
    else if (s.includes("Content/skin_pack/") && s.endsWith(".png")) a.skinPackPaths.skinFiles.push(s);
    else if (s.includes("Content/world_template/world_icon.jpeg")) world.world_icon = icon(s);
    else if (s.includes("Content/world_template/world_behavior_packs.json") && !world.world_behavior_packs_json) world.world_behavior_packs_json = s;
    else if (s.includes("Content/world_template/world_resource_packs.json") && !world.world_resource_packs_json) world.world_resource_packs_json = s;
  }

  /** The manifest rules under "Content/"; false when none applies and the name goes on. */
  private async visitContentManifest(n: string, s: string): Promise<boolean> {
    const a = this.a;
    if (s.includes("Content/resource_packs/")) this.recordContentPack("resourcePack", "Content/resource_packs/", s);
    else if (s.includes("Content/behavior_packs/")) this.recordContentPack("behaviorPack", "Content/behavior_packs/", s);
    else if (s.includes("Content/world_template/behavior_packs/")) {
      this.recordContentPack("behaviorPack", "Content/world_template/behavior_packs/", s);
      void LogManager.info("|ANALYZE| Behavior Pack Path", a.behaviorPack.folderName);
    } else if (s.includes("Content/world_template/resource_packs/")) {
      this.recordContentPack("worldResourcePack", "Content/world_template/resource_packs/", s);
      void LogManager.info("|ANALYZE| Resource Pack Path", this.worldResourcePack.folderName);
    } else if (s.includes("Content/world_template/manifest.json") && !a.worldPackFilePaths.manifest) {
      a.worldPackFilePaths.manifest = s;
      a.worldPackFilePaths.path = s.replace("manifest.json", "");
      a.isDynamicWorldPack = await this.isDynamicWorld(n);
      a.isWorldPack = !a.isDynamicWorldPack;
    } else if (s.includes("Content/skin_pack/manifest.json") && !a.skinPackPaths.manifest) {
      a.skinPackPaths.manifest = s;
      a.isSkinPack = true;
    } else return false;
    return true;
  }

  private visitPackLayout(n: string, s: string): void {
    const a = this.a;
    const i = this.initial;
    // Only manifests, pack icons and language files are recorded here: any other name ends its turn at once.
    if (!s.endsWith("manifest.json") && !s.endsWith("pack_icon.png") && !s.includes("texts/")) return;
    const c = n.includes("Content/") ? n : "Content/" + n;
    const bpSide =
      (i.isFlatAddonBp && i.isBehaviorPack && i.mcAddonBPManifestPath !== "") ||
      (!i.isFlatAddonBp && i.isBehaviorPack && liesInFolder(s, i.mcAddonBPFolderName)) ||
      (i.isResourcePack && !liesInFolder(s, i.mcAddonRPFolderName));
    const rpSide =
      (i.isFlatAddonRp && i.isResourcePack && i.mcAddonRPManifestPath !== "") ||
      (!i.isFlatAddonRp && i.isResourcePack && liesInFolder(s, i.mcAddonRPFolderName)) ||
      (i.isBehaviorPack && !liesInFolder(s, i.mcAddonBPFolderName));
    const bpPath = i.isFlatAddonBp ? `${this.flatPackFolder}/${s}` : s;
    const rpPath = i.isFlatAddonRp ? `${this.flatPackFolder}/${s}` : s;

    if (s.endsWith("manifest.json")) return this.visitPackManifest(n, s, c);
    if (s.endsWith("pack_icon.png")) {
      if (s.includes("resource_packs/")) this.resourceIcon(c);
      else if (s.includes("behavior_packs/")) a.behaviorPack.packIcon = icon(c);
      else if (bpSide) a.behaviorPack.packIcon = icon("Content/behavior_packs/" + bpPath);
      else if (rpSide) this.resourceIcon("Content/resource_packs/" + rpPath);
      else if (holds(s, i.mcAddonBPManifestPath)) a.behaviorPack.packIcon = icon(`Content/behavior_packs/${i.mcAddonBPManifestPath}/${lastSegment(s)}`);
      else if (holds(s, i.mcAddonRPManifestPath)) this.resourceIcon(`Content/resource_packs/${i.mcAddonRPManifestPath}/${lastSegment(s)}`);
      return;
    }
    if (s.includes("texts/languages.json")) {
      if (s.includes("resource_packs/")) a.resourcePack.langJson = s;
      else if (s.includes("behavior_packs/")) a.behaviorPack.langJson = s;
      else if (bpSide) a.behaviorPack.langJson = "Content/behavior_packs/" + bpPath;
      else if (rpSide) a.resourcePack.langJson = "Content/resource_packs/" + rpPath;
      else if (holds(s, i.mcAddonBPManifestPath)) a.behaviorPack.langJson = s;
      else if (holds(s, i.mcAddonRPManifestPath)) a.resourcePack.langJson = s;
      return;
    }
    if (s.includes("texts/") && s.endsWith(".lang")) {
      if (s.includes("resource_packs/")) a.resourcePack.textFiles.push(s);
      else if (s.includes("behavior_packs/") || bpSide) a.behaviorPack.textFiles.push(s);
      else if (rpSide) a.resourcePack.textFiles.push(s);
      else if (holds(s, i.mcAddonBPManifestPath)) a.behaviorPack.textFiles.push(s);
      else if (holds(s, i.mcAddonRPManifestPath)) a.resourcePack.textFiles.push(s);
    }
  }

  private recordPack(side: Side, fields: Pick<AnalysedPackFolder, "path" | "manifest" | "folderName">, pathToReplace: string): void {
    Object.assign(this.a[side], fields);
    if (side === "behaviorPack") this.a.hasBehaviorPack = true;
    else this.a.hasResourcePack = true;
    this.a.pathToReplace = pathToReplace;
  }

  private visitPackManifest(n: string, s: string, c: string): void {
    const i = this.initial;
    const sides = [
      {
        side: "behaviorPack",
        packs: "behavior_packs",
        manifest: i.mcAddonBPManifestPath,
        folder: i.mcAddonBPFolderName,
        other: i.mcAddonRPFolderName,
        flat: i.isFlatAddonBp,
        seen: i.isBehaviorPack,
        found: i.bpFolderName,
        kind: i.isMcAddon || i.isFlatAddonBp,
      },
      {
        side: "resourcePack",
        packs: "resource_packs",
        manifest: i.mcAddonRPManifestPath,
        folder: i.mcAddonRPFolderName,
        other: i.mcAddonBPFolderName,
        flat: i.isFlatAddonRp,
        seen: i.isResourcePack,
        found: i.rpFolderName,
        kind: i.isMcAddon || i.isFlatAddonRp || i.isTexturePack,
      },
    ] as const;
    // Packs inside folders named after their kind: the folder below names the pack.
    for (const { side, packs } of [...sides].reverse()) {
      if (!s.includes(`${packs}/`)) continue;
      const folder = segmentAfter(c, `Content/${packs}/`);
      return this.recordPack(side, { path: `Content/${packs}/${folder}`, manifest: n, folderName: folder }, "Content/");
    }
    // The packs the first pass found outside such folders.
    for (const { side, packs, manifest, folder, other, flat, seen, found, kind } of sides) {
      if (!kind || !(s === manifest || (!flat && seen && !liesInFolder(s, other) && liesInFolder(s, folder)))) continue;
      const name = flat ? this.flatPackFolder : folder;
      const path = `Content/${packs}/${name}/`;
      const pathToReplace = side === "resourcePack" && !flat ? "Content/resource_packs/" : path;
      return this.recordPack(side, { path, manifest, folderName: name ? `${name}/` : found }, pathToReplace);
    }
    for (const { side, packs, manifest } of sides) {
      if (!holds(s, manifest)) continue;
      return this.recordPack(side, { path: `Content/${packs}/${manifest}`, manifest: `Content/${packs}/${n}`, folderName: manifest }, "Content/");
    }
  }

  /** A skin pack shared on its own: its files are recorded as the source names them. */
  private visitBareSkinPack(s: string): void {
    const skins = this.a.skinPackPaths;
    const folder = this.bareSkinPack ? `${this.bareSkinPack}/` : "";
    if (!s.startsWith(folder)) return;
    const inner = s.slice(folder.length);
    if (inner === "manifest.json") {
      skins.manifest = s;
      this.a.isSkinPack = true;
    } else if (inner === "skins.json") skins.skins_json = s;
    else if (inner.startsWith("texts/") && inner.endsWith("languages.json")) skins.text_json = s;
    else if (inner.startsWith("texts/") && inner.endsWith(".lang")) skins.textFiles.push(s);
    else if (inner.toLowerCase().endsWith(".png") && inner !== "pack_icon.png") skins.skinFiles.push(s);
  }

  /** The work-tree path of a name of a world shared without "Content/": its top folder is not extracted. */
  private worldTreePath(s: string, packsFolder?: string): string {
    const inner = this.worldTopFolder && s.startsWith(this.worldTopFolder) ? s.slice(this.worldTopFolder.length) : s;
    return this.worldTreePrefix(inner, packsFolder) + inner;
  }

  /** The work-tree folder of a world shared without "Content/" for a name `s` below it. */
  private worldTreePrefix(s: string, packsFolder?: string): string {
    if (packsFolder && !s.includes(packsFolder)) return "Content/world_template/" + packsFolder;
    if (!s.includes("world_template/")) return "Content/world_template/";
    return this.sourceEndsWithContent ? "" : "Content/";
  }

  private async visitWorldLayout(n: string, s: string): Promise<void> {
    const a = this.a;
    const i = this.initial;
    const world = a.worldPackFilePaths;
    if (s.endsWith("manifest.json")) {
      // A pack's path names its folder, so that its own archive holds the whole pack.
      const packFolder = containingFolder(s) + "/";
      if (s.includes("resource_packs/")) {
        Object.assign(a.resourcePack, { path: packFolder, manifest: s, folderName: i.rpFolderName });
        a.hasResourcePack = true;
        a.pathToReplace = "";
      } else if (s.includes("behavior_packs/")) {
        Object.assign(a.behaviorPack, { path: packFolder, manifest: s, folderName: i.bpFolderName });
        a.hasBehaviorPack = true;
        a.pathToReplace = "";
      } else if (!s.includes("resource_packs") && !s.includes("behavior_packs")) {
        world.manifest = s;
        a.isDynamicWorldPack = await this.isDynamicWorld(n);
        a.pathToReplace = "";
      }
    } else if (s.endsWith("pack_icon.png") && s.includes("resource_packs")) {
      this.resourceIcon(this.worldTreePath(s, "resource_packs/"));
    } else if (s.endsWith("pack_icon.png") && s.includes("behavior_packs")) {
      a.behaviorPack.packIcon = icon(this.worldTreePath(s, "behavior_packs/"));
    } else if (s.includes("texts/languages.json")) {
      if (s.includes("resource_packs/")) a.resourcePack.langJson = s;
      else if (s.includes("behavior_packs/")) a.behaviorPack.langJson = s;
      else if (!s.includes("resource_packs") && !s.includes("behavior_packs")) world.textJson = s;
    } else if (s.includes("texts/") && s.endsWith(".lang")) {
      if (s.includes("resource_packs")) a.resourcePack.textFiles.push(s);
      else if (s.includes("behavior_packs")) a.behaviorPack.textFiles.push(s);
      else world.textFiles.push(s);
    } else if (s.includes("levelname.txt")) {
      a.isWorldPack = true;
      world.path = this.worldTopFolder ?? "";
    } else if (s.includes("world_icon.jpeg")) {
      world.world_icon = icon(this.worldTreePath(s));
    }
  }

  finish(): void {
    const a = this.a;
    const i = this.initial;
    // Screenshots keep the order of their numbers, whatever order the archive lists them in.
    for (const list of [a.arts.marketingArts, a.arts.storeArts]) list.sort((x, y) => x.path.localeCompare(y.path, "en", { numeric: true }));
    // The skin pack's folder is stripped when its files go into "Content/skin_pack/".
    if (this.bareSkinPack) a.pathToReplace = `${this.bareSkinPack}/`;
    if (!i.hasContent && i.hasWorldFiles) {
      if (i.hasMcTemplateFormat) a.pathToReplace = this.worldTopFolder ?? "Content/world_template/";
      if (i.hasMcWorldFormat) a.pathToReplace = "";
    }
    if (this.sawContent) this.classify();
  }

  /**
   * Add-on or texture pack, judged once all names are seen so that the order of the entries never
   * changes the result. Packs inside "world_template/" belong to the world.
   */
  private classify(): void {
    const a = this.a;
    const inWorld = (pack: AnalysedPackFolder) => pack.path.includes("world_template/");
    const holdsWorld = a.isWorldPack || a.isDynamicWorldPack;
    const packBesideWorld = a.hasResourcePack;
    if (this.sawWorldResourcePack && !packBesideWorld) this.placeWorldResourcePack("resourcePack");
    if (a.hasBehaviorPack && a.hasResourcePack && !a.isAddonPack && !holdsWorld) a.isAddonPack = true;
    const addonBehaviorPack = a.hasBehaviorPack && !inWorld(a.behaviorPack);
    // A behaviour pack alone is an add-on too: a submission of one ships it so.
    if (addonBehaviorPack && !a.isAddonPack && !holdsWorld) a.isAddonPack = true;
    if (a.hasResourcePack && !a.isAddonPack && !addonBehaviorPack && !inWorld(a.resourcePack)) {
      a.isResourcePack = true;
      a.isTexturePack = true;
      if (!a.arts.textureIcon && a.resourcePack.packIcon) {
        a.arts.textureIcon = art(a.resourcePack.packIcon.path);
        a.resourcePack.packIcon = null;
      }
    }
    // Beside a texture pack the world keeps its own resource pack apart; beside anything else it wins.
    if (this.sawWorldResourcePack && packBesideWorld && holdsWorld) this.placeWorldResourcePack(a.isTexturePack ? "worldResourcePack" : "resourcePack");
  }

  private placeWorldResourcePack(member: "resourcePack" | "worldResourcePack"): void {
    this.a[member] = this.worldResourcePack;
    this.a.hasResourcePack = true;
  }
}

/**
 * The folder of the first skin-pack manifest of content that holds nothing else the analysis knows
 * (no "Content/", no world, no behaviour or resource pack): skin packs are often shared so.
 */
async function findBareSkinPack(names: readonly string[], initial: InitialAnalyzeResult, archive: ImportArchive | null, sourcePath: string): Promise<string | null> {
  if (initial.hasContent || initial.hasWorldFiles || initial.isBehaviorPack || initial.isResourcePack) return null;
  const manifests = names.filter((name) => name.endsWith("manifest.json")).sort((a, b) => a.split("/").length - b.split("/").length);
  for (const name of manifests) {
    if (name !== "manifest.json" && !name.endsWith("/manifest.json")) continue;
    if (await checkForSkinPack(archive, name, sourcePath)) return containingFolder(name);
  }
  return null;
}

/**
 * The top folder of a world or world template zipped inside one folder ("My World/level.dat",
 * "My World/db/..."), which its content lands without; null for any other layout.
 */
function findWorldTopFolder(names: readonly string[], initial: InitialAnalyzeResult): string | null {
  if (initial.hasContent || !initial.hasMcTemplateFormat || initial.hasMcWorldFormat || names.length === 0) return null;
  const top = names[0].split("/")[0] + "/";
  if (top === "/" || !names.every((name) => name.startsWith(top))) return null;
  return names.some((name) => name === `${top}level.dat` || name === `${top}levelname.txt`) ? top : null;
}

/** Fills the new analysis from the entry names, guided by the first pass; gives it back. */
export async function analyzePackLayout(analysis: PackAnalysis, names: readonly string[], initial: InitialAnalyzeResult, archive: ImportArchive | null): Promise<PackAnalysis> {
  const bareSkinPack = await findBareSkinPack(names, initial, archive, analysis.fileOrFolderPath);
  const pass = new LayoutPass(analysis, initial, archive, bareSkinPack, findWorldTopFolder(names, initial));
  for (let i = 0; i < names.length; i++) {
    const visiting = pass.visit(names[i]);
    if (visiting) await visiting;
    if ((i + 1) % NAMES_PER_PAUSE === 0) await pauseForFrames();
  }
  pass.finish();
  return analysis;
}

/** The finishing rule: content that is a dynamic world is not also a world. */
export function finishAnalysis(analysis: PackAnalysis): PackAnalysis {
  if (analysis.isDynamicWorldPack && analysis.isWorldPack) analysis.isWorldPack = false;
  return analysis;
}
