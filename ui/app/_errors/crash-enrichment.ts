// Facts every crash report of the page carries: the application, the system, the settings and the open project.
import type { Event } from "@sentry/browser";
import { app, os } from "@/host";
import { useAppStore } from "@/app-store";

/** Adds the release, tags and contexts to the event; a failure leaves it as enriched so far. Never drops it. */
export async function enrichEvent<E extends Event>(event: E): Promise<E> {
  try {
    const [appName, appVersion, shellVersion] = await Promise.all([app.getName(), app.getVersion(), app.getShellVersion()]);
    const system = { name: os.type(), platform: os.platform(), version: os.version(), arch: os.arch() };
    event.release = `${appName}@${appVersion}`;
    const tags: NonNullable<Event["tags"]> = { ...event.tags, app_version: appVersion, os_platform: system.platform };
    delete tags.server_name;
    delete event.server_name;
    const contexts: NonNullable<Event["contexts"]> = {
      ...event.contexts,
      app: { app_name: appName, app_version: appVersion, shell_version: shellVersion },
      os: system,
    };
    const state = useAppStore.getState();
    if (state.loaded) {
      tags.language = state.language;
      contexts.app_settings = {
        language: state.language,
        debug_mode: state.debug,
        delete_project_days: state.deleteProjectEveryTime,
        auto_import_icon: state.autoImportPackIcon,
        auto_import_file: state.autoImportFile,
        animated_layout: state.animatedLayout,
        default_art_enabled: state.defaultPartnerArtEnabled,
      };
    }
    const project = state.project;
    if (project) {
      tags.project_pack_type = project.packType;
      contexts.current_project = {
        uuid: project.uuid,
        date_created: project.dateCreated,
        date_updated: project.dateUpdated,
        pack_type: project.packType,
        creation_type: project.creationType,
        has_skin_pack: Boolean(project.skinPack),
        has_world_pack: Boolean(project.worldPack),
        has_dynamic_world_pack: Boolean(project.dynamicWorldPack),
        has_texture_pack: Boolean(project.texturePack),
        has_addon_pack: Boolean(project.addonPack),
        initial_analyze: project.initialAnalyzeResult,
        pack_analysis: project.packAnalysis,
        arts: project.arts,
        paths: project.paths,
      };
    }
    event.tags = tags;
    event.contexts = contexts;
  } catch (failure) {
    console.error("Error enriching Sentry event:", failure);
  }
  return event;
}
