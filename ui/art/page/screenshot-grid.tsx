"use client";
import { useEffect, useState } from "react";
import { closestCenter, DndContext, PointerSensor, useSensor, useSensors, type DragEndEvent } from "@dnd-kit/core";
import { arrayMove, rectSortingStrategy, SortableContext } from "@dnd-kit/sortable";
import { toast } from "sonner";
import { Spinner } from "@/kit";
import { useModals } from "@/modals";
import { useAppStore, useTranslator } from "@/store/use-app-store";
import { type Art } from "@/store";
import { DropZone } from "../drop-zone/drop-zone";
import { ScreenshotTile } from "./screenshot-tile";
import { IMAGE_FORMATS, showRefusals, sourceOf } from "./show-refusals";

const MAX_FAVOURITES = 10;

export interface ScreenshotGridProps {
  arts: Art[];
  type: "marketingArts";
}

/** The marketing screenshots: favourites, removal, preview and reordering by drag. */
export function ScreenshotGrid({ arts, type }: ScreenshotGridProps) {
  const t = useTranslator();
  const { openImageModal } = useModals();
  const onUploadMultipleArtFiles = useAppStore((state) => state.onUploadMultipleArtFiles);
  const toggleFavouriteMarketingArt = useAppStore((state) => state.toggleFavouriteMarketingArt);
  const deleteArt = useAppStore((state) => state.deleteArt);
  const moveArt = useAppStore((state) => state.moveArt);
  // The grid shows a change at once; the store's list replaces it when it arrives.
  const [items, setItems] = useState(arts);
  const [uploading, setUploading] = useState(false);
  // eslint-disable-next-line react-hooks/set-state-in-effect -- the store's list replaces the one shown
  useEffect(() => setItems(arts), [arts]);

  // Held 150 ms without moving more than 5 px starts a drag; a shorter press is a click.
  const sensors = useSensors(useSensor(PointerSensor, { activationConstraint: { delay: 150, tolerance: 5, distance: 5 } }));

  const upload = async (files: File[]) => {
    setUploading(true);
    try {
      showRefusals(t, await onUploadMultipleArtFiles(files, type, "fileList"));
    } finally {
      setUploading(false);
    }
  };

  const favourite = (index: number) => {
    const favourites = items.filter((art) => art.favorite).length;
    if (favourites >= MAX_FAVOURITES && !items[index].favorite) {
      toast.error(t("project.views.art.errors.favoriteScreenshotsLimit"));
      return;
    }
    setItems(items.map((art, i) => (i === index ? { ...art, favorite: !art.favorite } : art)));
    void toggleFavouriteMarketingArt(index);
  };

  const remove = (index: number) => {
    void deleteArt(type, index);
    setItems(items.filter((_, i) => i !== index));
  };

  const ids = items.map(sourceOf);
  const dragEnd = ({ active, over }: DragEndEvent) => {
    if (!over || active.id === over.id) return;
    const from = ids.indexOf(String(active.id));
    const to = ids.indexOf(String(over.id));
    if (from === -1 || to === -1) return;
    setItems(arrayMove(items, from, to));
    void moveArt(type, from, to);
  };

  return (
    <section data-slot={type} className="flex flex-col gap-3">
      <div className="flex flex-wrap items-baseline gap-x-4 gap-y-1">
        <h2 className="text-xl font-bold text-white">{t("project.views.art.highResScreenshots")}</h2>
        <p className="text-sm text-inactive-gray">{t("project.views.art.favoriteScreenshotsInstruction")}</p>
      </div>
      <DndContext sensors={sensors} collisionDetection={closestCenter} onDragEnd={dragEnd}>
        <SortableContext items={ids} strategy={rectSortingStrategy}>
          <div className="grid grid-cols-3 gap-4">
            {items.map((item, index) => (
              <ScreenshotTile
                key={ids[index]}
                item={item}
                index={index}
                type={type}
                t={t}
                onOpen={(at) => openImageModal(ids[at], ids)}
                onFavourite={favourite}
                onRemove={remove}
              />
            ))}
            {items.length === 0 && <div data-empty-cell className="aspect-video bg-nearly-black/15" />}
            <div data-add-cell className="relative flex aspect-video items-center justify-center">
              {uploading ? (
                <div className="flex h-full w-full items-center justify-center border-thin border-nearly-black bg-night-skye text-white">
                  <Spinner size={48} aria-label={t("project.views.art.preparingImages")} />
                </div>
              ) : (
                <DropZone className="h-full" formats={IMAGE_FORMATS} openDialogOnClick onUploadAction={(files) => void upload(files)} />
              )}
            </div>
          </div>
        </SortableContext>
      </DndContext>
    </section>
  );
}
