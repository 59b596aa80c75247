"use client";
import { useState } from "react";
import { Button, cn, Spinner } from "@/kit";
import { useAppStore, useTranslator } from "@/store/use-app-store";
import { type Art } from "@/store";
import { DropZone } from "../drop-zone/drop-zone";
import { IMAGE_FORMATS, showRefusals, sourceOf } from "./show-refusals";

export type ArtSlotType = "keyArt" | "partnerArt" | "packIcon";

const TEXTS: Record<ArtSlotType, { title: string; remove: string; select: string }> = {
  keyArt: { title: "highResKeyArt", remove: "deleteHighResKeyArt", select: "selectHighResKeyArt" },
  partnerArt: { title: "highResPartnerArt", remove: "deleteHighResPartnerArt", select: "selectHighResPartnerArt" },
  packIcon: { title: "packIcon", remove: "deletePackIcon", select: "selectPackIcon" },
};

export interface ArtSlotProps {
  type: ArtSlotType;
  art: Art | null;
  className?: string;
}

/** One single art: its image with a remove button, or a drop zone with a select button. */
export function ArtSlot({ type, art, className }: ArtSlotProps) {
  const t = useTranslator();
  const onKeyArtFileChange = useAppStore((state) => state.onKeyArtFileChange);
  const deleteArt = useAppStore((state) => state.deleteArt);
  const [uploading, setUploading] = useState(false);
  const texts = TEXTS[type];
  const zoneId = `art-dropzone-${type}`;
  const shape = type === "packIcon" ? "aspect-square max-w-[512px]" : "aspect-video";

  const upload = async (files: File[]) => {
    setUploading(true);
    try {
      showRefusals(t, [await onKeyArtFileChange(files, type, "fileList")]);
    } finally {
      setUploading(false);
    }
  };

  return (
    <section data-slot={type} className={cn("flex flex-col gap-3", className)}>
      <h2 className="text-xl font-bold text-white">{t(`project.views.art.${texts.title}`)}</h2>
      {art ? (
        <>
          <img src={sourceOf(art)} alt={t(`project.views.art.${texts.title}`)} draggable={false} className={cn("w-full border-thin border-nearly-black object-cover", shape)} />
          <Button variant="raspberry" className="w-full text-white" onClick={() => void deleteArt(type)}>
            {t(`project.views.art.${texts.remove}`)}
          </Button>
        </>
      ) : (
        <>
          <div className={cn("relative w-full", shape)}>
            <DropZone id={zoneId} className="h-full" formats={IMAGE_FORMATS} openDialogOnClick onUploadAction={(files) => void upload(files)} />
            {uploading && (
              <div className="absolute inset-0 flex items-center justify-center bg-nearly-black/60 text-white">
                <Spinner size={48} aria-label={t("project.views.art.preparingImages")} />
              </div>
            )}
          </div>
          <Button variant="night-skye" className="w-full border-thin text-white" disabled={uploading} onClick={() => document.getElementById(zoneId)?.click()}>
            {t(`project.views.art.${texts.select}`)}
          </Button>
        </>
      )}
    </section>
  );
}
