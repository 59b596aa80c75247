"use client";
import { useEffect, useState } from "react";
import { useRouter } from "next/navigation";
import { useAnalytics } from "@/diagnostics";
import { Button } from "@/kit";
import { useAppStore, useTranslator } from "@/store/use-app-store";
import { getProjectNameFormatted } from "@/store";
import { BuildLogsPanel } from "./build-logs-panel";
import { usePackagingMessage } from "./use-packaging-message";

const ERROR_RESET_MS = 3000;
const ERROR_CLEAR_AFTER_RUN_MS = 2000;

/** Packaging stays shown while a run still writes, whatever clears the flags meanwhile. */
function endPackagingUnlessRunning() {
  const { packagingRunning, setPackaging } = useAppStore.getState();
  if (!packagingRunning) setPackaging(false);
}

function BouncingDots() {
  return (
    <div className="flex gap-3" aria-hidden>
      {[0, 150, 300].map((delay) => (
        <span key={delay} className="h-4 w-4 animate-bounce rounded-full border-2 border-nearly-black bg-white" style={{ animationDelay: `${delay}ms` }} />
      ))}
    </div>
  );
}

/** The last step of every project: starts a packaging run and follows it to its end. */
export function PackagePage() {
  const t = useTranslator();
  const project = useAppStore((state) => state.project);
  const packaging = useAppStore((state) => state.packaging);
  const packagingError = useAppStore((state) => state.packagingError);
  const packagingRunning = useAppStore((state) => state.packagingRunning);
  const outputZipFile = useAppStore((state) => state.outputZipFile);
  const unfinished = useAppStore((state) => state.packagedUnfinished);
  const debug = useAppStore((state) => state.debug);
  const router = useRouter();
  const { track } = useAnalytics();
  const { currentMessage } = usePackagingMessage(project?.packType);
  const [showSuccess, setShowSuccess] = useState(false);
  const displayName = getProjectNameFormatted(project);

  useEffect(() => {
    // eslint-disable-next-line react-hooks/set-state-in-effect -- each run's end shows or hides the success view
    setShowSuccess(!packaging && !packagingError && Boolean(outputZipFile));
  }, [packaging, packagingError, outputZipFile]);

  useEffect(() => {
    if (!packagingError) return;
    useAppStore.getState().setOutputZipFile(undefined);
    const reset = setTimeout(() => {
      useAppStore.getState().setPackagingError(false);
      endPackagingUnlessRunning();
    }, ERROR_RESET_MS);
    return () => clearTimeout(reset);
  }, [packagingError]);

  const startPackaging = async () => {
    const shown = useAppStore.getState().project;
    await useAppStore.getState().packageProject();
    if (shown?.packType) void track("exportedPackagedType", String(shown.packType));
    endPackagingUnlessRunning();
    setTimeout(() => useAppStore.getState().setPackagingError(false), ERROR_CLEAR_AFTER_RUN_MS);
  };

  const packageAgain = () => {
    const state = useAppStore.getState();
    setShowSuccess(false);
    state.setOutputZipFile(undefined);
    state.setPackaging(false);
    state.setPackagingError(false);
    void startPackaging();
  };

  const startNewProject = async () => {
    setShowSuccess(false);
    useAppStore.getState().setOutputZipFile(undefined);
    router.push("/");
    await useAppStore.getState().startFreshProject();
  };

  return (
    <div className="flex min-h-[70vh] w-full flex-col items-center justify-center gap-10 px-4 text-center text-white">
      {showSuccess ? (
        <div className="flex max-w-2xl flex-col items-center gap-6">
          <h1 className="text-4xl font-bold uppercase drop-shadow-[0_3px_0_rgba(12,22,36,1)]">{t(unfinished ? "pack.unfinishedPackageSaved" : "pack.packagedSuccessfully")}</h1>
          <p className="text-lg text-white/90">
            {unfinished ? t("pack.unfinishedPackageDescription") : t("pack.packagedSuccessfullyDescription", { packName: displayName || t("pack.yourProject") })}
          </p>
          <div className="flex flex-wrap justify-center gap-4">
            <Button variant="night-skye" className="h-14 min-w-56 border-thin border-nearly-black px-8 text-lg hover:bg-raspberry" onClick={packageAgain}>
              {t("pack.packageAgain")}
            </Button>
            <Button variant="raspberry" className="h-14 min-w-56 border-thin border-nearly-black px-8 text-lg" onClick={() => void startNewProject()}>
              {t("pack.startNewProject")}
            </Button>
          </div>
        </div>
      ) : (
        <div className="flex flex-col items-center gap-8">
          <h1 className="text-5xl font-bold uppercase drop-shadow-[0_3px_0_rgba(12,22,36,1)]">
            {packaging ? `${t("pack.packaging")} ${displayName ?? ""}` : t("project.package")}
          </h1>
          {packaging && !packagingError && (
            <div className="flex min-h-24 flex-col items-center gap-6" role="status" aria-live="polite">
              <BouncingDots />
              <p className="text-xl font-semibold">{currentMessage ? t(currentMessage) : " "}</p>
            </div>
          )}
          {!packaging && (
            <Button
              variant="raspberry"
              className="h-16 min-w-72 border-thin border-nearly-black px-10 text-2xl shadow-[0_6px_0_rgba(12,22,36,1)] active:translate-y-1 active:shadow-[0_2px_0_rgba(12,22,36,1)]"
              disabled={packagingRunning}
              onClick={() => void startPackaging()}
            >
              {t("pack.startPackaging")}
            </Button>
          )}
        </div>
      )}
      {debug && <BuildLogsPanel />}
    </div>
  );
}
