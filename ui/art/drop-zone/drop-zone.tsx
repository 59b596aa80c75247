"use client";
import { useEffect, useRef, useState, type CSSProperties, type DragEvent, type ReactNode } from "react";
import { CircleX, Files } from "lucide-react";
import { toast } from "sonner";
import { Button, cn, PlusIcon, Spinner } from "@/kit";
import { acceptFiles, acceptList } from "./accept-files";
import { useTranslator } from "@/store/use-app-store";

export interface DropZoneProps {
  id?: string;
  className?: string;
  /** Receives the accepted files, never an empty list. */
  onUploadAction: (files: File[]) => void;
  count?: number;
  /** Lower-case extensions the zone takes. */
  formats?: readonly string[];
  openDialogOnClick?: boolean;
  containerStyles?: CSSProperties;
  onDragEnter?: () => void;
  onDragLeave?: () => void;
  onDrop?: (files: File[]) => void;
  allowPsd?: boolean;
  children?: ReactNode;
}

/** Files dropped beside a zone must not be opened by the web view as a page. */
function useWindowDropGuard() {
  useEffect(() => {
    const stop = (event: Event) => {
      event.preventDefault();
      event.stopPropagation();
    };
    window.addEventListener("dragover", stop);
    window.addEventListener("drop", stop);
    return () => {
      window.removeEventListener("dragover", stop);
      window.removeEventListener("drop", stop);
    };
  }, []);
}

/** The image input of the application: drop files on it or click it to choose them. */
export function DropZone({
  id,
  className,
  onUploadAction,
  count,
  formats,
  openDialogOnClick = true,
  containerStyles = {},
  onDragEnter,
  onDragLeave,
  onDrop,
  allowPsd = true,
  children,
}: DropZoneProps) {
  const t = useTranslator();
  const input = useRef<HTMLInputElement>(null);
  const overlay = useRef<HTMLDivElement>(null);
  const [draggedOver, setDraggedOver] = useState(false);
  const [preparing, setPreparing] = useState(false);
  useWindowDropGuard();

  const take = async (files: File[]) => {
    // Flattening a Photoshop document takes a moment: the zone shows it is working.
    setPreparing(files.some((file) => /\.psd$/i.test(file.name)));
    try {
      const { accepted, refusals } = await acceptFiles(files, { count, formats, allowPsd }, t);
      for (const text of refusals) toast.error(text, { icon: <CircleX className="h-5 w-5 text-destructive" /> });
      if (accepted.length > 0) onUploadAction(accepted);
    } finally {
      setPreparing(false);
    }
  };

  const dragEnter = (event: DragEvent) => {
    if (event.target === overlay.current) return;
    setDraggedOver(true);
    onDragEnter?.();
  };
  const dragLeave = (event: DragEvent) => {
    if (event.target !== overlay.current) return;
    setDraggedOver(false);
    onDragLeave?.();
  };
  const drop = (event: DragEvent) => {
    event.preventDefault();
    setDraggedOver(false);
    const files = Array.from(event.dataTransfer.files);
    onDrop?.(files);
    void take(files);
  };

  return (
    <>
      <Button
        id={id}
        type="button"
        variant="ghost"
        aria-label={t("project.views.art.dropZoneLabel")}
        className={cn(
          "relative h-auto w-full border-2 border-dashed border-inactive-gray/60 bg-h-night-skye/60 text-inactive-gray hover:bg-h-night-skye hover:text-white",
          openDialogOnClick ? "cursor-pointer" : "cursor-default",
          draggedOver && "border-solid border-black",
          className,
        )}
        style={containerStyles}
        onClick={openDialogOnClick ? () => input.current?.click() : undefined}
        onDragOver={(event) => event.preventDefault()}
        onDragEnter={dragEnter}
        onDragLeave={dragLeave}
        onDrop={drop}
      >
        {preparing ? <Spinner size={48} aria-label={t("project.views.art.preparingImages")} /> : <PlusIcon size="3em" />}
        {children}
        {draggedOver && (
          <div ref={overlay} data-testid="drop-zone-overlay" className="absolute inset-0 flex items-center justify-center bg-black/10">
            <Files size={64} className="pointer-events-none opacity-10" />
          </div>
        )}
      </Button>
      <input
        ref={input}
        type="file"
        hidden
        accept={acceptList(formats)}
        multiple={count !== 1}
        onChange={(event) => {
          const files = Array.from(event.target.files ?? []);
          // The same file may be chosen again.
          event.target.value = "";
          if (files.length > 0) void take(files);
        }}
      />
    </>
  );
}
