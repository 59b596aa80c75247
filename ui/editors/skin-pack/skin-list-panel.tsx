"use client";

import { DragDropContext, Draggable, Droppable, type DropResult } from "@hello-pangea/dnd";
import { CircleDollarSign, GripVertical } from "lucide-react";
import { useCallback, useEffect, useRef, useState, type ChangeEvent, type MouseEvent, type RefObject } from "react";
import { cn, Input } from "@/kit";
import type { Skin } from "@/store";
import { useTranslator } from "@/store/use-app-store";

export interface SkinListPanelProps {
  skinList: Skin[];
  /** The current skin. */
  skin: Skin;
  skinListRef: RefObject<HTMLDivElement | null>;
  handleSkinClick: (event: MouseEvent | KeyboardEvent | null, skin: Skin) => void;
  onReorderSkins: (from: number, to: number) => void;
  onChangeSkinName: (event: ChangeEvent<HTMLInputElement>) => void;
}

const ROW_HEIGHT = 40;
const RENAME_FOCUS_DELAY_MS = 300;

/** Enter on these presses them; it must not start a rename as well. */
function activatedByEnter(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest("button, a[href], select, textarea, [role=button]:not([data-testid=skin-row])") !== null;
}

function PriceBadge({ price }: { price: Skin["price"] }) {
  const free = price === "free";
  return (
    <span className="relative inline-flex shrink-0" title={price}>
      <CircleDollarSign size={18} className={free ? "text-green-400" : "text-yellow-400"} />
      {free && <span aria-hidden="true" className="absolute left-1/2 top-1/2 h-[2px] w-[22px] -translate-x-1/2 -translate-y-1/2 -rotate-45 bg-green-400" />}
    </span>
  );
}

/** The ordered skins: click or arrow keys to select, Enter to rename, drag to reorder. */
export function SkinListPanel({ skinList, skin, skinListRef, handleSkinClick, onReorderSkins, onChangeSkinName }: SkinListPanelProps) {
  const t = useTranslator();
  const [highlighted, setHighlighted] = useState<Skin | null>(null);
  const [renaming, setRenaming] = useState(false);
  const dragging = useRef(false);
  const renameField = useRef<HTMLInputElement>(null);
  // The name the skin had when the rename began, given back by Escape.
  const nameBeforeRename = useRef("");

  const rowAt = useCallback((index: number) => skinListRef.current?.querySelectorAll<HTMLElement>("[data-testid=skin-row]")[index], [skinListRef]);
  // The page's rename handler reads only the field's value.
  const restoreName = useCallback((name: string) => onChangeSkinName({ target: { value: name } } as ChangeEvent<HTMLInputElement>), [onChangeSkinName]);

  // eslint-disable-next-line react-hooks/set-state-in-effect -- a skin chosen elsewhere moves the highlight to it
  useEffect(() => setHighlighted(skin), [skin]);

  const highlightedIndex = highlighted ? skinList.findIndex((entry) => entry.file_path === highlighted.file_path) : -1;

  useEffect(() => {
    const box = skinListRef.current;
    if (!box || highlightedIndex < 0) return;
    box.scrollTo({ top: Math.min(ROW_HEIGHT * highlightedIndex, box.scrollHeight), behavior: "smooth" });
  }, [highlightedIndex, renaming, skinList, skinListRef]);

  useEffect(() => {
    if (!renaming) return;
    const timer = setTimeout(() => renameField.current?.focus(), RENAME_FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [renaming]);

  useEffect(() => {
    const select = (event: KeyboardEvent, index: number) => {
      const next = skinList[index];
      if (!next) return;
      event.preventDefault();
      setHighlighted(next);
      handleSkinClick(event, next);
    };
    const startRename = () => {
      nameBeforeRename.current = skinList[highlightedIndex]?.name ?? "";
      setRenaming(true);
    };
    const finishRename = () => {
      setRenaming(false);
      rowAt(highlightedIndex)?.focus();
    };
    const onKeyDown = (event: KeyboardEvent) => {
      // A keyboard drag of the list owns the keys while it lasts.
      if (dragging.current || event.defaultPrevented) return;
      if (event.key === "Enter" && !activatedByEnter(event.target)) {
        event.preventDefault();
        if (renaming) finishRename();
        else if (highlightedIndex >= 0) startRename();
      } else if (event.key === "Escape" && renaming) {
        event.preventDefault();
        restoreName(nameBeforeRename.current);
        finishRename();
      } else if (!renaming && event.key === "ArrowUp" && highlightedIndex > 0) {
        select(event, highlightedIndex - 1);
      } else if (!renaming && event.key === "ArrowDown") {
        select(event, highlightedIndex + 1);
      }
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [skinList, highlightedIndex, renaming, handleSkinClick, restoreName, rowAt]);

  const dropped = (result: DropResult) => {
    dragging.current = false;
    const to = result.destination?.index;
    if (to === undefined || result.destination?.droppableId !== "skinList" || to === result.source.index) return;
    onReorderSkins(result.source.index, to);
  };

  return (
    <DragDropContext onDragStart={() => (dragging.current = true)} onDragEnd={dropped}>
      <Droppable droppableId="skinList">
        {(droppable) => (
          <div
            ref={(element) => {
              droppable.innerRef(element);
              skinListRef.current = element;
            }}
            {...droppable.droppableProps}
            className="h-[36rem] max-h-full overflow-y-auto"
            data-testid="skin-list"
          >
            {skinList.map((entry, index) => {
              const current = entry.file_path === skin.file_path;
              const editing = renaming && index === highlightedIndex;
              return (
                <Draggable key={entry.file_path} draggableId={entry.file_path} index={index}>
                  {(draggable) => (
                    <div
                      ref={draggable.innerRef}
                      {...draggable.draggableProps}
                      {...draggable.dragHandleProps}
                      onClick={(event) => {
                        // The drag sensor keeps the press from focusing the row; Enter must reach the row, not the last button.
                        if (!editing) event.currentTarget.focus();
                        handleSkinClick(event, entry);
                      }}
                      className={cn("focus-ring-inset flex h-10 cursor-pointer items-center gap-2 px-2 text-white", current ? "bg-ocean-blue" : "hover:bg-white/10")}
                      data-testid="skin-row"
                    >
                      <GripVertical size={18} className="shrink-0 opacity-70" aria-label={t("pack.skin.dragHandle")}>
                        <title>{t("pack.skin.dragHandle")}</title>
                      </GripVertical>
                      {editing ? (
                        <Input
                          ref={renameField}
                          aria-label={t("pack.skin.characterName")}
                          className="h-8 rounded-none bg-artic-skye text-white"
                          value={entry.name}
                          onChange={onChangeSkinName}
                          onBlur={() => setRenaming(false)}
                          onClick={(event) => event.stopPropagation()}
                        />
                      ) : (
                        <span className="min-w-0 flex-1 truncate">{entry.name}</span>
                      )}
                      <PriceBadge price={entry.price} />
                    </div>
                  )}
                </Draggable>
              );
            })}
            {droppable.placeholder}
          </div>
        )}
      </Droppable>
    </DragDropContext>
  );
}
