"use client";
import { useRouter } from "next/navigation";
import { toast } from "sonner";
import { Bug, FolderOpen, Trash2, Undo2 } from "lucide-react";
import { useAppStore, useTranslator } from "@/app-store";
import { useModals } from "@/modals";
import { getProjectName, type Project } from "@/store";
import { handleUIError } from "../_errors/report";
import { AuthorsCard } from "./authors-card";
import { InfoGrid } from "./info-grid";
import { clearProjectCache, hasResettableProject, openProjectsFolder, resetProject } from "./maintenance";
import { PartnerArtCard } from "./partner-art-card";
import { analysisRows, packRows, type InfoRow } from "./project-rows";
import { SettingsBox, SettingsCard } from "./settings-card";
import { IconAction, SettingRow } from "./setting-row";

function ProjectCard({ project }: { project: Project }) {
  const t = useTranslator();
  const debug = useAppStore((state) => state.debug);
  const debugProject = useAppStore((state) => state.debugProject);
  const { openDeleteProjectModal } = useModals();
  const router = useRouter();
  const replaceRoute = (route: string) => router.replace(route);

  // Rebuilt at every render: the rows follow the project and the dictionary in use.
  const info: InfoRow[] = [
    { label: t("settings.projectName"), value: getProjectName(project) || t("settings.pack.notAvailable") },
    { label: t("settings.projectUUID"), value: project.uuid },
    { label: t("settings.lastUpdated"), value: new Date(project.dateUpdated).toLocaleDateString() },
  ];
  const packs = packRows(project, t);
  const analysis = analysisRows(project.packAnalysis, t);

  const requestReset = () => {
    if (!hasResettableProject()) {
      toast.error(t("settings.missingProject"));
      return;
    }
    openDeleteProjectModal(() => {
      resetProject(replaceRoute).catch((error: unknown) => handleUIError("[ProjectSettings] [resetProject] → Reset failed", error));
    });
  };
  const clearCache = () => {
    clearProjectCache(replaceRoute).catch((error: unknown) => handleUIError("[ProjectSettings] [clearProjectCache] → Clearing failed", error));
  };

  return (
    <SettingsCard title={t("settings.projectSettings")}>
      <SettingsBox title={t("settings.projectInfo")}>
        <InfoGrid rows={info} monospace={[t("settings.projectUUID")]} />
      </SettingsBox>
      <SettingsBox title={t("settings.specificPackInfo")}>{packs.length > 0 && <InfoGrid rows={packs} />}</SettingsBox>
      {analysis.length > 0 && (
        <SettingsBox title={t("settings.packAnalysis.title")}>
          <InfoGrid rows={analysis} />
        </SettingsBox>
      )}
      <div className="flex flex-col gap-2">
        <SettingRow label={t("settings.openProjectFolder")}>
          <IconAction icon={FolderOpen} label={t("settings.openProjectFolder")} onPress={() => void openProjectsFolder()} />
        </SettingRow>
        {debug && (
          <SettingRow label={t("settings.debugProject")}>
            <IconAction icon={Bug} label={t("settings.debugProject")} onPress={debugProject} />
          </SettingRow>
        )}
        <SettingRow label={t("settings.resetProject")}>
          <IconAction icon={Undo2} label={t("settings.resetProject")} onPress={requestReset} className="text-red-500" />
        </SettingRow>
        <SettingRow label={t("settings.clearProjectCache")}>
          <IconAction icon={Trash2} label={t("settings.clearProjectCache")} onPress={clearCache} className="text-red-500" />
        </SettingRow>
      </div>
    </SettingsCard>
  );
}

/** The Project tab: the open project's facts and maintenance, the default partner art and the authors. */
export function ProjectSettings() {
  const project = useAppStore((state) => state.project);
  return (
    <div className="flex flex-col gap-4">
      {project && <ProjectCard project={project} />}
      <section className="grid gap-6 border-thin border-nearly-black bg-night-skye p-4 text-white shadow-lg grid-cols-2">
        <PartnerArtCard />
        <AuthorsCard />
      </section>
    </div>
  );
}
