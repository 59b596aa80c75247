"use client";
import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { Store } from "lucide-react";
import { Button } from "@/kit";
import type { Art } from "@/store";
import { sourceOf } from "./show-refusals";

export interface ScreenshotTileProps {
  item: Art;
  index: number;
  type: "marketingArts";
  onOpen: (index: number) => void;
  onFavourite: (index: number) => void;
  onRemove: (index: number) => void;
  t: (key: string, params?: Record<string, string>) => string;
}

/** One marketing screenshot; the whole tile is its drag handle. */
export function ScreenshotTile({ item, index, type, onOpen, onFavourite, onRemove, t }: ScreenshotTileProps) {
  const { attributes, listeners, setNodeRef, transform, transition, isDragging } = useSortable({
    id: sourceOf(item),
    transition: { duration: 200, easing: "ease" },
  });
  return (
    <div
      ref={setNodeRef}
      data-tile={index}
      style={{ transform: CSS.Transform.toString(transform), transition, zIndex: isDragging ? 10 : undefined }}
      className="relative flex touch-none flex-col gap-2 border-thin border-nearly-black bg-night-skye p-2"
      {...attributes}
      {...listeners}
    >
      {item.favorite && (
        <div data-favourite-badge className="absolute right-0 top-0 z-[1] h-12 w-12 bg-raspberry [clip-path:polygon(0_0,100%_0,100%_100%)]">
          <Store size={16} className="absolute right-1.5 top-1.5 text-white" />
        </div>
      )}
      <img
        src={sourceOf(item)}
        alt={t("project.views.art.marketingArtAlt", { number: String(index + 1) })}
        draggable={false}
        className="aspect-video w-full cursor-zoom-in object-cover"
        onClick={() => onOpen(index)}
      />
      {type === "marketingArts" && (
        <div className="grid grid-cols-2 gap-2">
          <Button variant="raspberry" size="sm" className="text-white" onClick={() => onFavourite(index)}>
            {t(item.favorite ? "project.ounfavorite" : "project.favorite")}
          </Button>
          <Button variant="night-skye" size="sm" className="border-2 text-white" onClick={() => onRemove(index)}>
            {t("project.delete")}
          </Button>
        </div>
      )}
    </div>
  );
}
