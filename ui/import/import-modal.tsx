"use client";
import { AnimatePresence, motion } from "framer-motion";
import { Check, CircleX, Earth, EarthLock, FileArchive, FolderOpen, Images, Minus, Palette, Puzzle, Shirt, TriangleAlert, Undo2, X, type LucideIcon } from "lucide-react";
import { usePathname, useRouter } from "next/navigation";
import { toast } from "sonner";
import { Button, Modal, ScrollArea, Spinner, Switch, Tooltip, TooltipContent, TooltipProvider, TooltipTrigger, cn } from "@/kit";
import { useAppStore, useTranslator } from "@/store/use-app-store";
import { useModals } from "@/modals";
import { type ImportKind } from "@/store";
import { leftOutPacksWarning } from "@/import/slice/import-left-out";
import { ImportStatus } from "@/import/slice/import-state";
import { isImportable } from "./analyze";
import { canStartImport, importInfoKey, itemsOfKind, type ImportItem, type ImportItemIcon } from "./import-items";

const ICONS: Record<ImportItemIcon, LucideIcon> = {
  shirt: Shirt,
  puzzle: Puzzle,
  earth: Earth,
  earthLock: EarthLock,
  palette: Palette,
  images: Images,
};

const PROJECT_FOUND = "project-found";

// The window first loads the home page by its file name.
const isHomePage = (pathname: string) => pathname === "/" || pathname === "/index.html";

function StatusIcon({ status }: { status: number }) {
  const t = useTranslator();
  if (status === ImportStatus.IMPORTING) return <Spinner className="h-5 w-5 text-white" aria-label={t("pack.import.status.importing")} data-status="importing" />;
  if (status === ImportStatus.NOT_ALLOWED_TO_IMPORT) return <Minus className="h-5 w-5 text-gray-400" aria-label={t("pack.import.status.notImported")} data-status="not-imported" />;
  if (status === ImportStatus.IMPORTED) return <Check className="h-5 w-5 text-green-500" aria-label={t("pack.import.status.done")} data-status="imported" />;
  return <CircleX className="h-5 w-5 text-red-500" aria-label={t("pack.import.status.failed")} data-status="failed" />;
}

function ItemRow({ item }: { item: ImportItem }) {
  const t = useTranslator();
  const { importFlags, importStatus, importing, fileLoaded } = useAppStore((state) => state.importState);
  const setImportFlag = useAppStore((state) => state.setImportFlag);
  const Icon = ICONS[item.icon];
  const editable = item.key === "arts" && !importing;
  return (
    <li className="flex items-center gap-3 rounded-md bg-night-skye px-3 py-2" data-item={item.key}>
      <Icon className="h-5 w-5 shrink-0 text-white" aria-hidden />
      <span className="flex-1 font-semibold">{t(item.label)}</span>
      <Tooltip>
        <TooltipTrigger asChild>
          <Check className="h-5 w-5 text-green-500" aria-label={t("bw.found")} />
        </TooltipTrigger>
        <TooltipContent>{t("bw.found")}</TooltipContent>
      </Tooltip>
      <Switch checked={importFlags[item.flag]} disabled={!editable} onCheckedChange={(checked) => void setImportFlag("arts", checked)} aria-label={t(item.label)} />
      {(importing || fileLoaded) && <StatusIcon status={item.status(importStatus)} />}
    </li>
  );
}

function AnalysisResults({ kind }: { kind: ImportKind }) {
  const t = useTranslator();
  const analysis = useAppStore((state) => state.importState.packAnalysis);
  const items = itemsOfKind(kind);
  const found = analysis ? items.filter((item) => item.found(analysis)) : [];
  const packsWarning = leftOutPacksWarning(t, analysis?.leftOutPacks);
  return (
    <AnimatePresence initial={false}>
      {analysis && (
        <motion.section
          key="analysis"
          initial={{ opacity: 0, height: 0 }}
          animate={{ opacity: 1, height: "auto" }}
          exit={{ opacity: 0, height: 0 }}
          transition={{ duration: 0.3, ease: "easeInOut" }}
          className="flex flex-col gap-3 overflow-hidden"
        >
          <h3 className="text-lg font-bold">{t("pack.import.analysisResults")}</h3>
          {packsWarning && (
            <p
              className="flex items-start gap-2 rounded-md border-thin border-yellow-500 bg-night-skye px-3 py-2 text-sm text-yellow-100"
              role="alert"
              data-warning="left-out-packs"
            >
              <TriangleAlert className="mt-0.5 h-4 w-4 shrink-0 text-yellow-500" aria-hidden />
              <span>{packsWarning}</span>
            </p>
          )}
          {items.length === 0 ? (
            <p className="text-gray-200">{t("pack.import.noItemsForType")}</p>
          ) : found.length === 0 ? (
            <p className="text-gray-200">{t("pack.import.noCompatibleContentFound")}</p>
          ) : (
            <ul className="flex flex-col gap-2">
              {found.map((item) => (
                <ItemRow key={item.key} item={item} />
              ))}
            </ul>
          )}
        </motion.section>
      )}
    </AnimatePresence>
  );
}

/** The step the import is at, while it reads, analyses, copies or loads. */
function Progress() {
  const t = useTranslator();
  const progress = useAppStore((state) => state.importProgress);
  if (!progress) return null;
  const percent = progress.percent;
  return (
    <div className="flex flex-col gap-2" role="status" aria-live="polite">
      <div className="flex items-center gap-2 text-gray-100">
        <Spinner className="h-4 w-4" />
        <span>{t(`pack.import.progress.${progress.step}`)}</span>
        {percent !== null && <span className="ml-auto tabular-nums">{percent}%</span>}
      </div>
      <div className="h-1.5 overflow-hidden rounded-full bg-night-skye">
        <div
          className={cn("h-full bg-raspberry transition-[width] duration-200", percent === null && "w-1/3 animate-pulse")}
          style={percent === null ? undefined : { width: `${percent}%` }}
        />
      </div>
    </div>
  );
}

/** The dialog through which every import starts; its state is the import slice's. */
export function ImportModal({ importType }: { importType: ImportKind }) {
  const { isImportModalOpen, closeImportModal } = useModals();
  const router = useRouter();
  const pathname = usePathname();
  const t = useTranslator();
  const importState = useAppStore((state) => state.importState);
  const busy = useAppStore((state) => state.importState.importing || state.importProgress !== null);
  const { packFilePath } = importState;

  const runImport = async () => {
    const { importPack, resetImport } = useAppStore.getState();
    const result = await importPack(importType);
    if (result.error) {
      toast.error(result.error.message, { id: "import-error" });
      return;
    }
    closeImportModal();
    await resetImport();
    if (isHomePage(pathname)) router.push("/project/art");
  };

  const openSource = async (folder: boolean) => {
    const { project, setImportValue, openFileOrFolder, autoImportFile } = useAppStore.getState();
    const state = useAppStore.getState().importState;
    // After a refusal the source is chosen again: there is nothing to import.
    if (state.packFilePath && state.packAnalysis && isImportable(state.packAnalysis)) {
      if (project && !state.acceptedImport) {
        await setImportValue("acceptedImport", true);
        closeImportModal();
        toast.warning(t("pack.warnings.import.projectFound"), { id: PROJECT_FOUND });
        return;
      }
      toast.dismiss(PROJECT_FOUND);
      await runImport();
      return;
    }
    const opened = await openFileOrFolder(importType, folder);
    toast.dismiss(PROJECT_FOUND);
    if (opened && autoImportFile) await runImport();
  };

  const reset = async () => {
    const { createProject, resetImport } = useAppStore.getState();
    await createProject(null);
    await resetImport();
    toast.dismiss();
  };

  const close = () => {
    void useAppStore.getState().resetImport();
    closeImportModal();
  };

  return (
    <Modal isOpen={isImportModalOpen} onClose={close} title=" " size="2xl" showCloseButton={false} className="border-0 bg-transparent p-0 shadow-none">
      <TooltipProvider>
        <div className="flex max-h-[90vh] flex-col gap-5 border-thin border-raspberry bg-artic-skye p-6 text-white">
          <header className="flex items-start justify-between gap-4">
            <div className="flex flex-col gap-1">
              <h2 className="text-2xl font-bold">{t("pack.import.modalImportMainTitle")}</h2>
              <p className="text-sm text-gray-200">{t(importInfoKey(importType))}</p>
            </div>
            <Button variant="ghost" size="icon" className="shrink-0 rounded-full hover:bg-raspberry hover:text-white" onClick={close} aria-label={t("windowBar.files.close")}>
              <X className="h-5 w-5" />
            </Button>
          </header>
          <ScrollArea className="min-h-0 flex-1">
            <div className="flex flex-col gap-6 pr-3">
              <section className="flex flex-col gap-3">
                <h3 className="text-lg font-bold">{t("pack.import.selectSource")}</h3>
                <div className="flex flex-col gap-3 sm:flex-row">
                  <Button variant="night-skye" className="h-12 flex-1 gap-2 hover:bg-raspberry" disabled={busy} onClick={() => void openSource(false)}>
                    <FileArchive className="h-5 w-5" />
                    {t("pack.import.openFile")}
                  </Button>
                  <Button variant="night-skye" className="h-12 flex-1 gap-2 hover:bg-raspberry" disabled={busy} onClick={() => void openSource(true)}>
                    <FolderOpen className="h-5 w-5" />
                    {t("pack.import.openFolder")}
                  </Button>
                </div>
                {packFilePath && (
                  <p className="truncate text-sm text-gray-200" title={packFilePath}>
                    {`${t("bw.selected")}: ${packFilePath}`}
                  </p>
                )}
              </section>
              <Progress />
              <AnalysisResults kind={importType} />
            </div>
          </ScrollArea>
          <footer className="flex items-center justify-between gap-4">
            <Tooltip>
              <TooltipTrigger asChild>
                <Button variant="destructive" size="sm" disabled={!packFilePath || busy} onClick={() => void reset()} aria-label={t("pack.import.resetTooltip")}>
                  <Undo2 className="h-4 w-4" />
                </Button>
              </TooltipTrigger>
              <TooltipContent>{t("pack.import.resetTooltip")}</TooltipContent>
            </Tooltip>
            <Button variant="raspberry" className="h-12 min-w-40" disabled={!canStartImport(importState) || busy} onClick={() => void runImport()}>
              {importState.importing ? t("pack.import.status.importContent") : t("pack.import.importAction")}
            </Button>
          </footer>
        </div>
      </TooltipProvider>
    </Modal>
  );
}
