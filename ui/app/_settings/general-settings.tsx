"use client";
import type { ReactNode } from "react";
import { FolderOpen, RefreshCw, Trash2 } from "lucide-react";
import { AVAILABLE_LANGUAGES, isLanguageCode, LANGUAGE_LABELS } from "@/i18n";
import { Checkbox, Select, SelectContent, SelectItem, SelectTrigger, SelectValue } from "@/kit";
import { useAppStore } from "@/app-store";
import { DeleteDaysSelect, daySelectClasses } from "./delete-days-select";
import { deleteSavedProjects, openLogFolder, openProjectsFolder } from "./maintenance";
import { SettingsBox, SettingsCard } from "./settings-card";
import { IconAction, SettingRow } from "./setting-row";
import { useUpdateSearch } from "./update-search";

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <SettingsBox title={title} className="p-4">
      <div className="flex flex-col gap-3">{children}</div>
    </SettingsBox>
  );
}

function FlagRow({ label, selected, onChange }: { label: string; selected: boolean; onChange: (value: boolean) => void }) {
  return (
    <SettingRow label={label}>
      <Checkbox aria-label={label} checked={selected} onCheckedChange={(checked) => onChange(checked === true)} />
    </SettingRow>
  );
}

/** The General tab: the user's settings and the maintenance controls; each change is saved at once. */
export function GeneralSettings() {
  const t = useAppStore((state) => state.t);
  const chosenLanguage = useAppStore((state) => state.language);
  const animatedLayout = useAppStore((state) => state.animatedLayout);
  const deleteProjectEveryTime = useAppStore((state) => state.deleteProjectEveryTime);
  const autoImportPackIcon = useAppStore((state) => state.autoImportPackIcon);
  const debug = useAppStore((state) => state.debug);
  const autoImportFile = useAppStore((state) => state.autoImportFile);
  const { searching, search } = useUpdateSearch();
  const language = isLanguageCode(chosenLanguage) ? chosenLanguage : "en";
  // The actions are read when used: a change of another member does not draw the tab again.
  const store = useAppStore.getState;

  return (
    <SettingsCard title={t("settings.general")}>
      <Section title={t("settings.languageAndLayout")}>
        <SettingRow label={t("Select Language")}>
          <Select value={language} onValueChange={(code) => void store().changeLanguage(code)}>
            <SelectTrigger className={`${daySelectClasses} w-48`} aria-label={t("Select Language")}>
              <SelectValue />
            </SelectTrigger>
            <SelectContent className="border-thin border-nearly-black bg-night-skye text-white">
              {AVAILABLE_LANGUAGES.map((code) => (
                <SelectItem key={code} value={code}>
                  {LANGUAGE_LABELS[code]}
                </SelectItem>
              ))}
            </SelectContent>
          </Select>
        </SettingRow>
        <FlagRow label={t("settings.animatedLayout")} selected={animatedLayout} onChange={(value) => void store().changeAnimatedLayout(value)} />
      </Section>

      <Section title={t("settings.updatesAndLogs")}>
        <SettingRow label={t("settings.searchUpdates")}>
          <IconAction icon={RefreshCw} label={t("settings.searchUpdates")} onPress={() => void search()} disabled={searching} spinning={searching} />
        </SettingRow>
        <SettingRow label={t("settings.openLogFolder")}>
          <IconAction icon={FolderOpen} label={t("settings.openLogFolder")} onPress={() => void openLogFolder()} />
        </SettingRow>
        <SettingRow label={t("settings.openProjectFolder")}>
          <IconAction icon={FolderOpen} label={t("settings.openProjectFolder")} onPress={() => void openProjectsFolder()} />
        </SettingRow>
      </Section>

      <Section title={t("settings.projectMaintenance")}>
        <SettingRow label={t("settings.deleteOldProjectsEvery")}>
          <DeleteDaysSelect value={deleteProjectEveryTime} onChange={(days) => store().changeDeleteProjectEveryTime(days)} />
        </SettingRow>
        <SettingRow label={t("settings.deleteProjects")}>
          <IconAction icon={Trash2} label={t("settings.deleteProjects")} onPress={() => void deleteSavedProjects()} />
        </SettingRow>
      </Section>

      <Section title={t("settings.advancedOptions")}>
        <FlagRow label={t("settings.toggleApplyDefaultPackIcon")} selected={autoImportPackIcon} onChange={(value) => void store().changeAutoImportPackIcon(value)} />
        <FlagRow label={t("settings.toggleDebugMode")} selected={debug} onChange={(value) => void store().changeDebug(value)} />
        <FlagRow label={t("settings.autoImportFile")} selected={autoImportFile} onChange={(value) => void store().changeAutoImportFile(value)} />
      </Section>
    </SettingsCard>
  );
}
