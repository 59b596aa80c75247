"use client";
import { useState } from "react";
import { ChevronDown, ChevronUp, Copy, Terminal, Trash2 } from "lucide-react";
import { toast } from "sonner";
import { hasHostBridge, writeClipboardText } from "@/host";
import { Button, ScrollArea, cn } from "@/kit";
import { useAppStore, useTranslator } from "@/store/use-app-store";
import type { OutputLog } from "@/store/model";

const ROW_COLOUR: Partial<Record<string, string>> = {
  ERROR: "text-red-400",
  INFO: "text-green-400",
  DEBUG: "text-sky-400",
};

/** The row number of a log entry: at least two digits. */
export function logNumber(index: number): string {
  return String(index).padStart(2, "0");
}

/** The build log as one text, a line per entry, for the clipboard. */
export function logsText(logs: readonly OutputLog[]): string {
  return logs.map((log) => `[${new Date(log.date).toLocaleDateString()}]${log.type}: ${log.message}`).join("\n");
}

/** The run's log lines in a section that opens and closes; shown on the package page in debug mode. */
export function BuildLogsPanel() {
  const t = useTranslator();
  const logs = useAppStore((state) => state.outputLogs);
  const setOutputLogs = useAppStore((state) => state.setOutputLogs);
  const [open, setOpen] = useState(false);
  const canCopy = hasHostBridge();

  const copy = async () => {
    await writeClipboardText(logsText(logs));
    toast.success(t("pack.buildLogs.copied"));
  };

  return (
    <section className="w-full max-w-4xl rounded-lg text-left border-thin border-nearly-black bg-night-skye text-white shadow-lg" data-testid="build-logs">
      <div className="flex items-center gap-2 p-2">
        <Button variant="ghost" size="sm" className="flex-1 justify-start gap-2 hover:bg-h-night-skye" aria-expanded={open} onClick={() => setOpen(!open)}>
          <Terminal className="h-4 w-4" aria-hidden />
          <span>{t("pack.buildLogs.title")}</span>
          {logs.length > 0 && <span className="rounded-full bg-raspberry px-2 text-xs leading-5">{logs.length}</span>}
          <span className="ml-auto">{open ? <ChevronUp className="h-4 w-4" aria-hidden /> : <ChevronDown className="h-4 w-4" aria-hidden />}</span>
        </Button>
        {logs.length > 0 && canCopy && (
          <Button variant="ghost" size="sm" title={t("pack.buildLogs.copy")} aria-label={t("pack.buildLogs.copy")} onClick={() => void copy()}>
            <Copy className="h-4 w-4" aria-hidden />
          </Button>
        )}
        {logs.length > 0 && (
          <Button variant="ghost" size="sm" title={t("pack.buildLogs.clear")} aria-label={t("pack.buildLogs.clear")} onClick={() => setOutputLogs([])}>
            <Trash2 className="h-4 w-4" aria-hidden />
          </Button>
        )}
      </div>
      {open && (
        <div className="relative border-t-2 border-nearly-black">
          <ScrollArea className="h-[300px] bg-nearly-black/60 font-mono text-xs">
            <ol className="p-3">
              {logs.map((log, index) => (
                <li key={index} className={cn("flex gap-3 py-0.5", ROW_COLOUR[log.type])}>
                  <span className="shrink-0 opacity-60">{logNumber(index)}</span>
                  <span className="min-w-0 flex-1 break-all">{log.message}</span>
                  <span className="shrink-0 opacity-60">{new Date(log.date).toLocaleTimeString()}</span>
                </li>
              ))}
            </ol>
          </ScrollArea>
          {logs.length > 0 && canCopy && (
            <Button variant="raspberry" size="sm" className="absolute bottom-3 right-5 gap-2" title={t("pack.buildLogs.copyAllTitle")} onClick={() => void copy()}>
              <Copy className="h-4 w-4" aria-hidden />
              {t("pack.buildLogs.copyAll")}
            </Button>
          )}
        </div>
      )}
    </section>
  );
}
