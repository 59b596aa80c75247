"use client";
import { useState } from "react";
import { X } from "lucide-react";
import { Modal } from "@/kit";
import { useTranslator } from "@/app-store";
import { useModals } from "@/modals";
import { StatusFooter } from "../_workspace/status-footer";
import { ChangelogMarkdown } from "./changelog-markdown";
import { GeneralSettings } from "./general-settings";
import { ProjectSettings } from "./project-settings";
import { SlidingTabs } from "./sliding-tabs";

export const SettingsTab = { GENERAL: 0, PROJECT: 1, CHANGELOG: 2 } as const;
export type SettingsTab = (typeof SettingsTab)[keyof typeof SettingsTab];

const TABS = [
  { value: SettingsTab.GENERAL, label: "settings.general" },
  { value: SettingsTab.PROJECT, label: "settings.projectSettings" },
  { value: SettingsTab.CHANGELOG, label: "settings.changelog" },
] as const;

const TAB_BODY = {
  [SettingsTab.GENERAL]: GeneralSettings,
  [SettingsTab.PROJECT]: ProjectSettings,
  [SettingsTab.CHANGELOG]: ChangelogMarkdown,
};

/** The settings dialog: General, Project and Changelog; it opens on General every time. */
export function SettingsModal() {
  const t = useTranslator();
  const { isSettingsModalOpen, closeSettingsModal } = useModals();
  const [tab, setTab] = useState<SettingsTab>(SettingsTab.GENERAL);
  const Body = TAB_BODY[tab];

  return (
    <Modal
      isOpen={isSettingsModalOpen}
      onClose={closeSettingsModal}
      title=" "
      size="xl"
      showCloseButton={false}
      closeOnClickOutside
      className="gap-0 border-container border-nearly-black bg-night-skye p-0 text-white"
    >
      <div className="flex items-stretch">
        <SlidingTabs slideId="settings-tab" tabs={TABS.map((entry) => ({ value: entry.value, label: t(entry.label) }))} active={tab} onChange={setTab} className="flex-1" />
        <button
          type="button"
          aria-label={t("windowBar.files.close")}
          onClick={closeSettingsModal}
          className="px-3 text-white transition-colors hover:text-raspberry focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-white"
        >
          <X className="h-6 w-6" />
        </button>
      </div>
      <div className="h-[60dvh] p-4">
        {/* Keyed by the tab, so each tab is shown from its top. */}
        <div key={tab} role="tabpanel" className="h-full overflow-y-auto border-thin border-nearly-black bg-artic-skye">
          <Body />
        </div>
      </div>
      <StatusFooter />
    </Modal>
  );
}
