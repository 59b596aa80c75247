"use client";
import type { ReactNode } from "react";
import { X } from "lucide-react";
import { Button, cn } from "@/kit";
import { useTranslator } from "@/app-store";

/** The box the application's prompts draw inside a borderless `Modal`: heading, round close button, content. */
export function DialogBox({ title, onClose, className, children }: { title: string; onClose: () => void; className?: string; children: ReactNode }) {
  const t = useTranslator();
  return (
    <div className={cn("flex flex-col gap-4 border-thin border-raspberry bg-artic-skye p-6 text-white", className)}>
      <div className="flex items-start justify-between gap-4">
        <h2 className="text-2xl font-bold">{title}</h2>
        <Button variant="ghost" size="icon" className="shrink-0 rounded-full hover:bg-raspberry hover:text-white" onClick={onClose} aria-label={t("windowBar.files.close")}>
          <X className="h-5 w-5" />
        </Button>
      </div>
      {children}
    </div>
  );
}

/** The frame of the application's prompts: borderless and transparent, so only the box shows. */
export const promptFrameClass = "justify-items-center border-0 bg-transparent p-0 shadow-none";
