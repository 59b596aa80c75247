"use client";
import { useEffect, useRef, useState, type MouseEvent } from "react";
import { Mouse } from "lucide-react";
import { Button, cn, Spinner } from "@/kit";
import { useAppStore, useTranslator } from "@/store/use-app-store";
import { DropZone } from "../drop-zone/drop-zone";
import { IMAGE_FORMATS, showRefusals, sourceOf } from "./show-refusals";

const DRAG_SPEED = 1.5;

const middleOf = (frame: HTMLElement) => (frame.scrollWidth - frame.clientWidth) / 2;

/** The panorama, panned sideways by dragging, or a drop zone for it. */
export function PanoramaView({ className }: { className?: string }) {
  const t = useTranslator();
  const panorama = useAppStore((state) => state.project?.arts.panorama ?? null);
  const onKeyArtFileChange = useAppStore((state) => state.onKeyArtFileChange);
  const deleteArt = useAppStore((state) => state.deleteArt);
  const frame = useRef<HTMLDivElement>(null);
  const drag = useRef<{ x0: number; s0: number } | null>(null);
  const [hintVisible, setHintVisible] = useState(true);
  const [uploading, setUploading] = useState(false);
  const source = panorama ? sourceOf(panorama) : null;

  useEffect(() => {
    if (frame.current) frame.current.scrollLeft = middleOf(frame.current);
  }, [source]);

  const pointerX = (event: MouseEvent) => event.pageX - (frame.current?.offsetLeft ?? 0);
  const startDrag = (event: MouseEvent) => {
    drag.current = { x0: pointerX(event), s0: frame.current?.scrollLeft ?? 0 };
  };
  const moveDrag = (event: MouseEvent) => {
    if (!drag.current || !frame.current) return;
    event.preventDefault();
    frame.current.scrollLeft = drag.current.s0 - (pointerX(event) - drag.current.x0) * DRAG_SPEED;
  };
  const endDrag = () => {
    drag.current = null;
  };
  const scrolled = () => {
    // Browsers round scroll positions: a pixel either way is still the middle.
    if (frame.current && Math.abs(frame.current.scrollLeft - Math.floor(middleOf(frame.current))) > 1) setHintVisible(false);
  };

  const upload = async (files: File[]) => {
    setUploading(true);
    try {
      showRefusals(t, [await onKeyArtFileChange(files, "panorama", "fileList")]);
    } finally {
      setUploading(false);
    }
  };

  return (
    <section data-slot="panorama" className={cn("flex flex-col gap-3", className)}>
      <h2 className="text-xl font-bold text-white">{t("project.views.art.panorama")}</h2>
      {source ? (
        <>
          <div
            ref={frame}
            data-panorama-frame
            tabIndex={0}
            className="relative cursor-grab overflow-x-auto overflow-y-hidden border-thin border-nearly-black active:cursor-grabbing"
            onMouseDown={startDrag}
            onMouseMove={moveDrag}
            onMouseUp={endDrag}
            onMouseLeave={endDrag}
            onScroll={scrolled}
          >
            <div className="relative h-[300px] w-[2000px]">
              <img src={source} alt={t("project.views.art.panoramaAlt")} draggable={false} className="h-[300px] w-[2000px] max-w-none select-none object-cover" />
              <div
                id="drag-to-move"
                className={cn(
                  "pointer-events-none absolute inset-0 flex w-[2000px] items-center justify-center gap-3 bg-black/50 text-lg font-bold text-white transition-opacity duration-500",
                  hintVisible ? "opacity-100" : "opacity-0",
                )}
              >
                <Mouse className="animate-mouse-effect" size={28} />
                {t("project.views.art.dragToMove")}
              </div>
            </div>
          </div>
          <Button variant="raspberry" className="w-full text-white" onClick={() => void deleteArt("panorama")}>
            {t("project.views.art.deletePanorama")}
          </Button>
        </>
      ) : (
        <>
          <div className="relative">
            <DropZone id="panorama-dropzone" formats={IMAGE_FORMATS} openDialogOnClick containerStyles={{ height: 300 }} onUploadAction={(files) => void upload(files)} />
            {uploading && (
              <div className="absolute inset-0 flex items-center justify-center bg-nearly-black/60 text-white">
                <Spinner size={48} aria-label={t("project.views.art.preparingImages")} />
              </div>
            )}
          </div>
          <Button variant="night-skye" className="w-full border-thin text-white" disabled={uploading} onClick={() => document.getElementById("panorama-dropzone")?.click()}>
            {t("project.views.art.selectPanorama")}
          </Button>
        </>
      )}
    </section>
  );
}
