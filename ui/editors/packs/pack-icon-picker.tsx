"use client";

import { useState } from "react";
import { toast } from "sonner";
import { DropZone } from "@/art/drop-zone/drop-zone";
import { Button, cn, Spinner } from "@/kit";
import { useAppStore, useTranslator } from "@/store/use-app-store";
import { type Art } from "@/store";
import { DragDropPicture, ICON_PLACEHOLDER_SRC } from "../icons";
import { isIconPickerEnabled, type IconSlot, type PanelKind } from "./pack-rules";

export interface PackIconPickerProps {
  type: IconSlot;
  art: Art | null;
  /** The world icon: no copy of the default icon is offered. */
  isDefault?: boolean;
  typePack?: PanelKind;
}

const ICON_FORMATS = ["png", "jpg", "jpeg", "psd"];

/** A pack part's icon: shown, dropped or chosen in, deleted, or copied from the pack icon. */
export function PackIconPicker({ type, art, isDefault, typePack }: PackIconPickerProps) {
  const t = useTranslator();
  const project = useAppStore((state) => state.project);
  const onKeyArtFileChange = useAppStore((state) => state.onKeyArtFileChange);
  const deleteArt = useAppStore((state) => state.deleteArt);
  const duplicateDefaultIcon = useAppStore((state) => state.duplicateDefaultIcon);
  const addError = useAppStore((state) => state.addError);
  const [busy, setBusy] = useState(false);

  if (!project) return null;
  const enabled = isIconPickerEnabled(project, type, typePack);
  const dropZoneId = `pack-icon-${type}`;
  const isWorldIcon = type === "worldIcon";
  const frame = isWorldIcon ? "h-14 w-24" : "h-14 w-14";

  const upload = async (files: File[]) => {
    if (!enabled) return;
    setBusy(true);
    try {
      const result = await onKeyArtFileChange(files, type, "fileList");
      if (!result.success && result.message) {
        const text = t(result.message, { correctSize: result.correctSize ?? "", fileName: result.fileName ?? "" });
        toast.error(text, { id: result.message, closeButton: true });
      }
    } catch (error) {
      addError("[editors] [PackIconPicker] → Couldn't take the icon | ", error);
      toast.error(t("bw.unknownError"), { id: "bw.unknownError", closeButton: true });
    } finally {
      setBusy(false);
    }
  };

  const loadOrDelete = () => {
    if (art) {
      deleteArt(type).catch((error: unknown) => addError("[editors] [PackIconPicker] → Couldn't delete the icon | ", error));
    } else {
      document.getElementById(dropZoneId)?.click();
    }
  };

  return (
    <div className={cn("flex flex-col gap-2 border-thin border-nearly-black p-2", art ? "bg-night-skye" : "bg-cold-gray")} data-testid={`${type}-picker`}>
      <div className="flex justify-center">
        {art ? (
          // A plain image: icons are object or local-file addresses.
          <img
            src={art.url_blob_path || art.virtual_path || ICON_PLACEHOLDER_SRC}
            alt={t("project.views.art.packIcon")}
            width={64}
            height={64}
            draggable={false}
            className={cn(frame, "object-cover [image-rendering:pixelated]")}
          />
        ) : (
          <div className={cn("relative bg-warm-gray", frame, !enabled && "cursor-not-allowed opacity-50")}>
            <DragDropPicture className="pointer-events-none absolute inset-0 m-auto h-full w-full p-1 text-inactive-gray opacity-30" />
            <fieldset disabled={!enabled} className={cn("relative h-full w-full", !enabled && "pointer-events-none")}>
              <DropZone
                id={dropZoneId}
                className="h-full w-full border-none bg-transparent p-0 text-[9px]"
                formats={ICON_FORMATS}
                openDialogOnClick
                onUploadAction={(files) => void upload(files)}
              />
            </fieldset>
            {busy && <Spinner className="absolute inset-0 m-auto h-8 w-8" />}
          </div>
        )}
      </div>
      <div className="flex gap-2">
        <Button variant="night-skye" size="sm" className={cn("flex-1 border-thin border-nearly-black", !art && "bg-warm-gray")} disabled={!enabled} onClick={loadOrDelete}>
          {t(art ? "project.views.art.deletePackIcon" : "project.views.art.loadPackIcon")}
        </Button>
        {!isDefault && project.arts.worldIcon && (
          <Button variant="night-skye" size="sm" className="flex-1 border-thin border-nearly-black" disabled={!enabled} onClick={() => void duplicateDefaultIcon(type)}>
            {t("project.views.art.duplicateDefault")}
          </Button>
        )}
      </div>
    </div>
  );
}
