"use client";
import { useEffect, useMemo, useRef, useState } from "react";
import { useRouter } from "next/navigation";
import { Menu, RefreshCw } from "lucide-react";
import { events, hasHostBridge } from "@/host";
import { Button } from "@/kit/button";
import { useAppStore, useTranslator } from "@/app-store";
import { useModals } from "@/modals";
import { BarMenu, BarMenuItem, BarMenuSeparator } from "./bar-menu";
import { copySelection, cutSelection, pasteText, redo, selectAll, undo } from "./edit-actions";
import { DISCORD_URL, REPORT_BUG_URL } from "./external-links";
import { editTargetBeforeMenu } from "./menu-focus";
import { handleMenuAction, handleShortcutKey, type BarActionContext } from "./key-actions";
import { endWithEffect } from "./host-subscription";
import { getPlatformType, windowBarStyle } from "./platform";
import { closeWithPrompt, openPackageStep, openProjectOutputFolder, packageUnfinishedProject, resetProjectWithPrompt, saveAsAsked } from "./project-actions";
import { runUpdateCheck, useUpdateFlow } from "./update-flow";
import { WindowControls } from "./window-controls";

/** The page's own title bar: the drag strip, the menus, the Update button and the window controls. */
export default function WindowBar() {
  const router = useRouter();
  const modals = useModals();
  const project = useAppStore((state) => state.project);
  const foundNewVersion = useAppStore((state) => state.foundNewVersion);
  const t = useTranslator();
  const [platformType, setPlatformType] = useState<string | null>(null);
  const style = windowBarStyle(platformType);

  const modalsNow = useRef(modals);
  useEffect(() => {
    modalsNow.current = modals;
  }, [modals]);
  const context = useMemo<BarActionContext>(() => ({ navigator: router, modals: () => modalsNow.current }), [router]);

  useUpdateFlow(modals);

  useEffect(() => {
    // Outside the host window the type cannot be read; the page's rejection listener records that.
    void getPlatformType().then(setPlatformType);
  }, []);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => void handleShortcutKey(event, context);
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [context]);

  // Outside the host window the subscription fails; the page's rejection listener records it.
  useEffect(() => endWithEffect(events.listen<string>("menu-action", (event) => void handleMenuAction(event.payload, context))), [context]);

  const toggleSettings = () => (modals.isSettingsModalOpen ? modals.closeSettingsModal() : modals.openSettingsModal());
  const file = t("windowBar.files.file");

  return (
    <div data-kestovar-drag-region className="relative z-40 flex h-10 shrink-0 select-none items-center justify-between bg-background" data-testid="window-bar">
      {style !== "macos" && (
        <div className="flex items-center">
          {foundNewVersion && (
            <Button variant="ghost" size="bar" onClick={() => void runUpdateCheck()}>
              <RefreshCw className="mr-1 h-4 w-4" />
              {t("updates.update")}
            </Button>
          )}
          <BarMenu trigger={<Menu className="h-4 w-4" />} size="icon">
            <BarMenuItem hint="Ctr+," onSelect={toggleSettings}>
              {t("settings.title")}
            </BarMenuItem>
            <BarMenuItem onSelect={() => void runUpdateCheck()}>{t("settings.checkForUpdates")}</BarMenuItem>
            <BarMenuItem hint="Ctr + Q" onSelect={() => void closeWithPrompt()}>
              {t("windowBar.files.close")}
            </BarMenuItem>
          </BarMenu>
          <BarMenu trigger={file}>
            <BarMenuItem hint="Ctrl+I" onSelect={() => modals.openImportModal("NORMAL")}>
              {t("windowBar.files.import")} {file}
            </BarMenuItem>
            <BarMenuItem hint="Ctrl+S" onSelect={() => void saveAsAsked()}>
              {t("windowBar.files.save")} {file}
            </BarMenuItem>
            <BarMenuItem hint="Ctrl+E" disabled={project === null} onSelect={() => openPackageStep(router)}>
              {t("windowBar.files.export")} {file}
            </BarMenuItem>
            <BarMenuSeparator />
            <BarMenuItem onSelect={() => void openProjectOutputFolder()}>{t("windowBar.files.openProjectFolder")}</BarMenuItem>
            <BarMenuSeparator />
            <BarMenuItem onSelect={() => resetProjectWithPrompt(router, modals)}>{t("settings.resetProject")}</BarMenuItem>
            <BarMenuItem onSelect={() => void packageUnfinishedProject()}>{t("windowBar.files.saveUnfinishedPackage")}</BarMenuItem>
          </BarMenu>
          <BarMenu trigger={t("windowBar.edit.edit")}>
            <BarMenuItem hint="Ctrl+Z" onSelect={undo}>
              {t("windowBar.edit.undo")}
            </BarMenuItem>
            <BarMenuItem hint="Ctrl+Y" onSelect={redo}>
              {t("windowBar.edit.redo")}
            </BarMenuItem>
            <BarMenuSeparator />
            <BarMenuItem hint="Ctrl+C" onSelect={() => void copySelection(editTargetBeforeMenu())}>
              {t("windowBar.edit.copy")}
            </BarMenuItem>
            <BarMenuItem hint="Ctrl+X" onSelect={() => void cutSelection(editTargetBeforeMenu())}>
              {t("windowBar.edit.cut")}
            </BarMenuItem>
            <BarMenuItem hint="Ctrl+V" onSelect={() => void pasteText(editTargetBeforeMenu())}>
              {t("windowBar.edit.paste")}
            </BarMenuItem>
            <BarMenuItem hint="Ctrl+A" onSelect={selectAll}>
              {t("windowBar.edit.selectAll")}
            </BarMenuItem>
          </BarMenu>
          <BarMenu trigger={t("windowBar.help.help")}>
            <BarMenuItem asChild>
              <a href={REPORT_BUG_URL} target="_blank" rel="noopener noreferrer">
                {t("windowBar.help.reportBug")}
              </a>
            </BarMenuItem>
            <BarMenuItem asChild>
              <a href={DISCORD_URL} target="_blank" rel="noopener noreferrer">
                {t("windowBar.help.discord")}
              </a>
            </BarMenuItem>
          </BarMenu>
        </div>
      )}
      <div className="flex h-8 items-center justify-center">{hasHostBridge() && <WindowControls platform={style} />}</div>
    </div>
  );
}
