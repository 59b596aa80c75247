import { v4 as uuidv4 } from "uuid";
import { fs, hasHostBridge, path as hostPath } from "@/host";
import { fixProjectTexts } from "./fix-texts";
import { LogManager } from "@/diagnostics";
import { getPackTypeFromAnalysis, getProjectPropsByPacks } from "./model/pack-type";
import { getSidebarSteps } from "./model/routes";
import { newAddonPack, newDynamicWorldPack, newSkinPack, newTexturePack, newWorldPack } from "./model/templates";
import { CreationType, PackType, type ArtKind, type PackPart, type Project, type ProjectArts } from "./model/types";
import { projectFolder, removeFolderIfPresent, workTreeFolder } from "./paths";
import { failureText, saveFailureReason, showSaveFailure } from "./save-failure";
import { createSaveQueue } from "./save-queue";
import { toCompactJsonInSlices } from "./serialize";
import { stepIndexOfRoute, useStepsStore } from "./steps-store";
import type { I18nSlice } from "@/i18n";
import type { ArtRemovalActions, ProjectSlice, SessionSlice, SettingsSlice, SliceCreator } from "./slice-types";
import { createLanguageActions } from "./texts";

type TogglePart = "skinPack" | "worldPack" | "dynamicWorldPack" | "texturePack";

const PART_OF_TYPE: Partial<Record<string, TogglePart>> = {
  [PackType.SKIN]: "skinPack",
  [PackType.WORLD]: "worldPack",
  [PackType.DYNAMIC_WORLD]: "dynamicWorldPack",
  [PackType.TEXTURE_PACK]: "texturePack",
};

const NEW_PART: Record<TogglePart, () => object> = {
  skinPack: newSkinPack,
  worldPack: newWorldPack,
  dynamicWorldPack: newDynamicWorldPack,
  texturePack: newTexturePack,
};

/** The parts a new project of a type starts with. */
function partsOfNewProject(packType: PackType): Pick<Project, TogglePart | "addonPack"> {
  const has = (...types: PackType[]) => types.includes(packType);
  return {
    skinPack: has(PackType.SKIN, PackType.DYNAMIC_WORLD_SKIN, PackType.MASHUP) ? newSkinPack() : null,
    worldPack: has(PackType.WORLD, PackType.MASHUP) ? newWorldPack() : null,
    dynamicWorldPack: has(PackType.DYNAMIC_WORLD, PackType.DYNAMIC_WORLD_SKIN) ? newDynamicWorldPack() : null,
    texturePack: has(PackType.TEXTURE_PACK, PackType.MASHUP) ? newTexturePack() : null,
    addonPack: has(PackType.ADD_ON) ? newAddonPack() : null,
  };
}

export function emptyArts(partnerArt: ProjectArts["partnerArt"]): ProjectArts {
  return {
    keyArt: null,
    partnerArt,
    panorama: null,
    marketingArts: [],
    storeArts: [],
    packIcon: null,
    thumbnail: null,
    worldIcon: null,
    resourcePackIcon: null,
    behaviorPackIcon: null,
    textureIcon: null,
  };
}

/** The folder a part occupies in the work tree, relative to "out". */
function partFolder(project: Project, part: TogglePart): string {
  if (part === "skinPack") return "Content/skin_pack/";
  if (part === "texturePack") return project.texturePack?.filePath || "Content/resource_packs/";
  return "Content/world_template/";
}

const WORLD_TYPES: readonly string[] = [PackType.WORLD, PackType.WORLD_SKIN, PackType.WORLD_TEXTURE];
const DYNAMIC_TYPES: readonly string[] = [PackType.DYNAMIC_WORLD, PackType.DYNAMIC_WORLD_SKIN, PackType.DYNAMIC_WORLD_TEXTURE];

/** Which pack of the project a behaviour or resource pack reset changes. */
function packHolderOf(project: Project): "worldPack" | "dynamicWorldPack" | "addonPack" | null {
  if (WORLD_TYPES.includes(project.packType)) return "worldPack";
  if (DYNAMIC_TYPES.includes(project.packType)) return "dynamicWorldPack";
  if (project.packType === PackType.ADD_ON) return "addonPack";
  // A mashup edits the world it holds.
  if (project.packType === PackType.MASHUP) return project.worldPack ? "worldPack" : "dynamicWorldPack";
  return null;
}

const COLOR_OF_TYPE: Record<string, string> = {
  skin: "skin",
  world: "world",
  dynamic_world: "dynamicWorld",
  add_on: "addOn",
  dynamic_world_skin: "dynamicWorldSkin",
  texture: "texture",
  world_texture: "texture",
  dynamic_world_texture: "texture",
  world_skin: "worldSkin",
  texture_skin: "textureSkin",
  mashup: "mashup",
};

function lastSegment(path: string): string {
  return path.split("/").pop() ?? "";
}

/** The members of the store the project slice reads and calls. */
export type ProjectNeeds = ProjectSlice & SessionSlice & SettingsSlice & ArtRemovalActions & Pick<I18nSlice, "t">;

export const createProjectSlice: SliceCreator<ProjectSlice, ProjectNeeds> = (set, get) => {
  const steps = () => useStepsStore.getState();

  const setStepsFor = (project: Project) => {
    const sidebarSteps = getSidebarSteps(project.packType, project);
    useStepsStore.setState({ sidebarSteps, currentStep: stepIndexOfRoute(sidebarSteps.stepsPath) });
  };

  // Projects whose folder is being or has been removed: nothing of them is written again.
  const closedProjects = new Set<string>();
  const writableProject = (): Project | null => {
    const project = get().project;
    return project && !closedProjects.has(project.uuid) ? project : null;
  };

  /** Writes "project.json" of the project of the moment it writes; a closed project is never written. */
  const writeProjectFile = async () => {
    if (!hasHostBridge() || !get().loadedSession) return;
    for (;;) {
      const first = writableProject();
      if (!first) return;
      const folder = await projectFolder(first.uuid);
      if (!(await fs.exists(folder))) await fs.mkdir(folder, { recursive: true });
      const file = await hostPath.join(folder, "project.json");
      // The store may have moved on while the folder was made: take what it holds now.
      const project = writableProject();
      if (!project) return;
      if (project.uuid !== first.uuid) continue;
      const saved = { ...project, dateUpdated: Date.now() };
      set({ project: saved });
      await fs.writeFile(file, await toCompactJsonInSlices(saved));
      return;
    }
  };
  const projectSaves = createSaveQueue(writeProjectFile);

  /** Removes the open project's folder once no write of it runs; the project stays open if that fails. */
  const removeProjectFolder = async (project: Project) => {
    set({ importedOrEditedProject: false });
    if (!hasHostBridge()) return;
    closedProjects.add(project.uuid);
    try {
      await projectSaves.idle();
      await removeFolderIfPresent(await projectFolder(project.uuid));
    } catch (error) {
      closedProjects.delete(project.uuid);
      throw error;
    }
  };

  const discardProject = async (): Promise<null> => {
    const open = get().project;
    if (open) await removeProjectFolder(open);
    set({ project: null });
    steps().setDefaultState();
    await get().saveAllData();
    return null;
  };

  const removeWorkTreeFolder = async (project: Project, relative: string) => {
    if (hasHostBridge()) await removeFolderIfPresent(await workTreeFolder(project.uuid, relative));
  };

  /** Removal that the resets may lose without harm: the part is reset all the same. */
  const removeQuietly = async (project: Project, relative: string) => {
    await removeWorkTreeFolder(project, relative).catch((error: unknown) => get().addWarn("[reset] → Couldn't remove " + relative + " | ", error));
  };

  const deleteArts = async (kinds: ArtKind[]) => {
    await Promise.allSettled(kinds.map((kind) => get().deleteArt(kind)));
  };

  const newProject = (packType: PackType): Project => {
    const now = Date.now();
    const defaultPartnerArt = get().defaultPartnerArt;
    return {
      uuid: uuidv4(),
      packType,
      ...partsOfNewProject(packType),
      dateCreated: now,
      dateUpdated: now,
      arts: emptyArts(defaultPartnerArt ? { ...defaultPartnerArt } : null),
      paths: { basePath: "", outPath: "", fileOrFolderPath: "" },
      packAnalysis: null,
      initialAnalyzeResult: null,
      creationType: CreationType.NEW,
    };
  };

  /** The open project with the chosen part toggled; null when the whole project goes. */
  const toggledProject = async (open: Project, chosen: PackType): Promise<Project | null> => {
    const parts: Pick<Project, TogglePart> = {
      skinPack: open.skinPack,
      worldPack: open.worldPack,
      dynamicWorldPack: open.dynamicWorldPack,
      texturePack: open.texturePack,
    };
    const removed: TogglePart[] = [];
    const toggled = PART_OF_TYPE[chosen];
    if (toggled) {
      if (parts[toggled]) {
        if (open.packType === chosen) return null;
        parts[toggled] = null;
        removed.push(toggled);
      } else {
        Object.assign(parts, { [toggled]: NEW_PART[toggled]() });
      }
    } else if (chosen === PackType.MASHUP) {
      if (open.packType === PackType.MASHUP) return null;
      parts.skinPack ??= newSkinPack();
      parts.texturePack ??= newTexturePack();
      if (!parts.worldPack && !parts.dynamicWorldPack) parts.worldPack = newWorldPack();
    } else if (chosen === PackType.ADD_ON && open.packType === PackType.ADD_ON) {
      return null;
    }
    const { packType } = getProjectPropsByPacks(parts.skinPack, parts.worldPack, parts.texturePack, parts.dynamicWorldPack);
    const holdsAPart = Object.values(parts).some((part) => part != null);
    if (!holdsAPart && !open.addonPack) return null;
    if (packType === PackType.NONE && holdsAPart) {
      // Parts that make no pack type together (a world beside a dynamic world) are not combined.
      get().addWarn("[create] [createProject] → Can't combine " + chosen + " with a " + open.packType + " project");
      return open;
    }
    for (const part of removed) {
      await get().deletePackPropsByType(chosen);
      await removeWorkTreeFolder(open, partFolder(open, part));
    }
    return { ...(get().project ?? open), ...parts, packType };
  };

  const languageActions = createLanguageActions(set, get);

  return {
    ...languageActions,
    project: null,
    importedOrEditedProject: false,
    outputZipFile: undefined,
    packaging: false,
    passedForPackaging: false,
    packagingError: false,
    saveFailure: null,

    createProject: async (packType) => {
      const open = get().project;
      get().addInfo("[create] [createProject] → Creating Project [START]");
      get().addInfo(
        `[create] [createProject] → Is Project Null: ${open === null} | Pack Type: ${packType} | ` + `Project Pack Type: ${open?.packType} | Project UUID: ${open?.uuid}`,
      );
      if (packType === null) return discardProject();
      const project = open ? await toggledProject(open, packType) : newProject(packType);
      if (project === null) return discardProject();
      set({ project });
      setStepsFor(project);
      await get().saveAllData();
      return get().project;
    },

    saveProject: async () => {
      const { project, loadedSession } = get();
      void get().addDebug("[DEBUG] [saving] [saveProject] → Saving Project | ", project?.uuid);
      if (!hasHostBridge() || !loadedSession || !project) return;
      try {
        await projectSaves.request();
      } catch (error) {
        set({ saveFailure: failureText(error) });
        showSaveFailure(get().t, saveFailureReason(get().t, error));
        throw error;
      }
      set({ saveFailure: null });
    },

    setProject: (project) => set({ project }),
    setImportedOrEditedProject: (value) => set({ importedOrEditedProject: value }),
    setOutputZipFile: (path) => set({ outputZipFile: path }),
    setPackaging: (value) => set({ packaging: value }),
    setPassedForPackaging: (value) => set({ passedForPackaging: value }),
    setPackagingError: (value) => set({ packagingError: value }),

    isEditing: (packType) => {
      const project = get().project;
      if (!project) return false;
      const member = {
        world: project.worldPack,
        dynamic_world: project.dynamicWorldPack,
        skin: project.skinPack,
        texture: project.texturePack,
        add_on: project.addonPack,
      } as Record<string, unknown>;
      if (packType !== undefined && Object.hasOwn(member, packType)) return member[packType] != null;
      return Object.values(member).some((part) => part != null);
    },

    mergeArts: async (importedArts, building) => {
      const open = get().project;
      if (!open) return { ...importedArts };
      const merged: Partial<ProjectArts> = {};
      const replace = async (slot: Exclude<ArtKind, "marketingArts" | "storeArts">, art = importedArts[slot]) => {
        try {
          await get().deleteArt(slot);
        } catch (error) {
          get().addWarn("[merge] [mergeArts] → Failed to delete " + slot + " | ", error);
        }
        merged[slot] = art;
      };
      for (const slot of ["keyArt", "partnerArt", "panorama"] as const) if (importedArts[slot]) await replace(slot);
      for (const slot of ["packIcon", "thumbnail", "worldIcon"] as const) if (importedArts[slot]) await replace(slot);
      const holdsWorld = building.worldPack != null || building.dynamicWorldPack != null;
      for (const slot of ["resourcePackIcon", "behaviorPackIcon"] as const) {
        const art = importedArts[slot];
        if (!art) continue;
        const path = art.path ?? "";
        const moved = path !== "" && !path.includes("world_template") && holdsWorld ? path.replace("Content/", "Content/world_template/") : path;
        await replace(slot, { ...art, path: moved });
      }
      if (importedArts.textureIcon) await replace("textureIcon");
      // Deletions update the store's project; build on what they left.
      const current = get().project?.arts ?? open.arts;
      return {
        ...current,
        ...merged,
        marketingArts: [...(current.marketingArts ?? []), ...(importedArts.marketingArts ?? [])],
        storeArts: [...(current.storeArts ?? []), ...(importedArts.storeArts ?? [])],
      };
    },

    migrateProjects: async (imported, kind) => {
      // Only an import migrates: its code loads with the first.
      const { asImportedProject, takeImportedParts } = await import("./migrate");
      const open = get().project;
      if (!open || open.packType === PackType.NONE) return fixProjectTexts(asImportedProject(imported));
      void LogManager.info("|MIGRATE_PROJECTS| Paths", open.paths, imported.paths);
      void LogManager.info("|MIGRATE_PROJECTS| Arts", open.arts, imported.arts);
      void LogManager.info("|MIGRATE_PROJECTS| Migrating", open.packType, imported.packType);
      let result: Project;
      if (imported.packAnalysis) {
        result = {
          ...takeImportedParts(open, imported, getPackTypeFromAnalysis(imported.packAnalysis), kind),
          packAnalysis: imported.packAnalysis,
          creationType: CreationType.MIGRATION,
        };
        if (imported.arts) result = { ...result, arts: await get().mergeArts(imported.arts, result) };
      } else {
        result = { ...open, creationType: CreationType.IMPORT };
      }
      result = { ...result, paths: imported.paths };
      useStepsStore.setState({ currentStep: stepIndexOfRoute(getSidebarSteps(result.packType, result).stepsPath) });
      return fixProjectTexts(result);
    },

    importImageFile: async (path) => {
      if (!hasHostBridge()) return null;
      try {
        const bytes = await fs.readFile(path);
        if (bytes.length === 0) return null;
        return new File([bytes as Uint8Array<ArrayBuffer>], lastSegment(path), { type: "image/png" });
      } catch (error) {
        get().addError("[read] [importImageFile] → Error reading file", error);
        return null;
      }
    },

    updateWorldPackProps: (props) => {
      const project = get().project;
      if (project) set({ project: { ...project, worldPack: { ...(project.worldPack ?? {}), ...props } } });
    },

    updateResourcePackProps: (props, target) => {
      const project = get().project;
      if (target === "ADDON" && project?.addonPack) {
        const resourcePack = { ...project.addonPack.resourcePack, ...props } as PackPart;
        set({ project: { ...project, addonPack: { ...project.addonPack, resourcePack } } });
      } else if (target === "TEXTURE_PACK" && project?.texturePack) {
        set({ project: { ...project, texturePack: { ...project.texturePack, ...props } } });
      }
    },

    updateBehaviorPackProps: (props, target) => {
      const project = get().project;
      if (target !== "ADDON" || !project?.addonPack) return;
      const behaviorPack = { ...project.addonPack.behaviorPack, ...props } as PackPart;
      set({ project: { ...project, addonPack: { ...project.addonPack, behaviorPack } } });
    },

    resetTexture: async () => {
      const project = get().project;
      if (!project) return false;
      await removeQuietly(project, partFolder(project, "texturePack"));
      const texturePack = newTexturePack();
      texturePack.manifest.header.version = [];
      const current = get().project ?? project;
      set({ project: { ...current, texturePack, arts: { ...current.arts, textureIcon: null } } });
      return true;
    },

    resetWorld: async (kind) => {
      const project = get().project;
      if (!project) return false;
      if (kind === "WORLD" || kind === "DYNAMIC_WORLD") {
        await deleteArts(["worldIcon", "resourcePackIcon", "behaviorPackIcon"]);
        await removeQuietly(project, "Content/world_template/");
        const current = get().project ?? project;
        const member = kind === "WORLD" ? "worldPack" : "dynamicWorldPack";
        const arts = { ...current.arts, worldIcon: null, resourcePackIcon: null, behaviorPackIcon: null };
        set({ project: { ...current, [member]: {}, arts } });
        return true;
      }
      const pack = kind === "BEHAVIOR_PACK" ? "behaviorPack" : "resourcePack";
      const icon = kind === "BEHAVIOR_PACK" ? "behaviorPackIcon" : "resourcePackIcon";
      await deleteArts([icon]);
      const holder = packHolderOf(project);
      const isAddon = project.packType === PackType.ADD_ON;
      const ownPath = isAddon ? project.addonPack?.[pack]?.filePath : project.worldPack?.[pack]?.filePath;
      if (!isAddon && kind === "BEHAVIOR_PACK") void LogManager.info("WORLD BP PATH", ownPath);
      const packsFolder = kind === "BEHAVIOR_PACK" ? "behavior_packs/" : "resource_packs/";
      const defaultFolder = (isAddon ? "Content/" : "Content/world_template/") + packsFolder;
      await removeQuietly(project, ownPath || defaultFolder);
      const current = get().project ?? project;
      const changed: Project = { ...current, arts: { ...current.arts, [icon]: null } };
      const holderPack = holder ? current[holder] : null;
      if (holder && holderPack) {
        const withoutPack: Record<string, unknown> = { ...holderPack };
        delete withoutPack[pack];
        Object.assign(changed, { [holder]: withoutPack });
      }
      set({ project: changed });
      return true;
    },

    goForward: () => {
      if (!get().project) return "/";
      const { currentStep, sidebarSteps, setCurrentStep } = steps();
      if (currentStep >= sidebarSteps.stepsPath.length - 1) return "/";
      setCurrentStep(currentStep + 1);
      return sidebarSteps.stepsPath[currentStep + 1] ?? "/";
    },

    goBackward: () => {
      if (!get().project) return "/";
      const { currentStep, sidebarSteps, setCurrentStep } = steps();
      if (currentStep <= 0) return "/";
      setCurrentStep(currentStep - 1);
      return sidebarSteps.stepsPath[currentStep - 1] ?? "/";
    },

    getCurrentStepRoute: () => {
      if (!get().project) return "/";
      const { currentStep, sidebarSteps } = steps();
      return sidebarSteps.stepsPath[currentStep] ?? "/";
    },

    startFreshProject: async () => {
      const open = get().project;
      if (open) await removeProjectFolder(open);
      get().resetSession();
      steps().setDefaultState();
      await get().saveAllData();
    },

    debugProject: () => {
      const { project, sessionUUID, addDebug } = get();
      if (!project) return;
      const separator = "-".repeat(50);
      const { arts } = project;
      const lines: [string, ...unknown[]][] = [
        [separator],
        ["Debugging the context:"],
        [separator],
        ["Session:"],
        [separator],
        ["uuid: ", sessionUUID],
        ["project: ", project],
        [separator],
        ["Project:"],
        [separator],
        ["pack_type: ", project.packType],
        ["world_pack: ", project.worldPack],
        ["skin_pack: ", project.skinPack],
        ["texture_pack: ", project.texturePack],
        ["current_step: ", steps().currentStep],
        [separator],
        ["Arts: "],
        ["Key art: ", arts.keyArt],
        ["Partner art: ", arts.partnerArt],
        ["Panorama: ", arts.panorama],
        ["Marketing arts: ", arts.marketingArts],
        ["Store arts: ", arts.storeArts],
        ["Pack icon: ", arts.packIcon],
        ["World icon: ", arts.worldIcon],
        ["Resource pack icon: ", arts.resourcePackIcon],
        ["Behavior pack icon: ", arts.behaviorPackIcon],
        [separator],
        ["Debugging the context finished"],
        [separator],
      ];
      for (const [message, ...values] of lines) void addDebug(message, ...values);
    },

    getColorByPackType: () => {
      const packType = get().project?.packType;
      return (packType && COLOR_OF_TYPE[packType]) || "skin";
    },

    fixProjectTexts,
  };
};
