"use client";
import { useEffect, useRef, useState, type PointerEvent } from "react";
import { cn, Modal } from "@/kit";
import { initialView, stepPage, zoomOrigin } from "./image-viewer-state";

export interface ImageModalProps {
  isOpen: boolean;
  imageSrc?: string;
  optionalImageList?: string[];
  onClose: () => void;
}

const NO_IMAGES: string[] = [];

/** The image viewer: zoom by a press, page markers and arrow keys through the list. */
export function ImageModal({ isOpen, imageSrc, optionalImageList, onClose }: ImageModalProps) {
  const imageRef = useRef<HTMLImageElement>(null);
  const [view, setView] = useState(() => initialView(imageSrc, optionalImageList));
  const [zoomed, setZoomed] = useState(false);
  const [origin, setOrigin] = useState({ x: 50, y: 50 });
  const list = optionalImageList ?? NO_IMAGES;

  // eslint-disable-next-line react-hooks/set-state-in-effect -- another image or list starts the viewer again
  useEffect(() => setView(initialView(imageSrc, optionalImageList)), [imageSrc, optionalImageList]);

  const showPage = (page: number) => setView({ page, shown: list[page] });

  useEffect(() => {
    // Read from the whole document, also under a dialog opened above the viewer: the arrows still page,
    // and Escape closes the viewer together with that dialog.
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        setZoomed(false);
        onClose();
      } else if (list.length > 0 && (event.key === "ArrowRight" || event.key === "ArrowLeft")) {
        setView((current) => {
          const page = stepPage(current.page, event.key === "ArrowRight" ? 1 : -1, list.length);
          return { page, shown: list[page] };
        });
      }
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [list, onClose]);

  const followPointer = (event: PointerEvent<HTMLDivElement>) => {
    if (!zoomed || !imageRef.current) return;
    setOrigin(zoomOrigin({ x: event.clientX, y: event.clientY }, imageRef.current.getBoundingClientRect()));
  };

  return (
    <Modal
      isOpen={isOpen}
      onClose={onClose}
      title=" "
      size="xl"
      showCloseButton={false}
      className="h-[85vh] w-[70vw] max-w-[70vw] border-container border-nearly-black bg-night-skye 2xl:h-[90vh]"
    >
      <div className="flex min-h-0 flex-col items-center justify-center gap-4">
        <div className="flex aspect-video max-h-full w-full items-center justify-center overflow-hidden border-thin border-nearly-black" onPointerMove={followPointer}>
          {view.shown && (
            <img
              ref={imageRef}
              src={view.shown}
              alt="Zoomed"
              width={1920}
              height={1080}
              onClick={() => setZoomed((value) => !value)}
              style={{ transformOrigin: `${origin.x}% ${origin.y}%` }}
              className={cn("max-h-full max-w-full object-contain transition-transform duration-150", zoomed ? "scale-[2] cursor-zoom-out" : "scale-100 cursor-zoom-in")}
            />
          )}
        </div>
        {list.length > 0 && (
          <div className="flex justify-center gap-2">
            {list.map((address, page) => (
              <button
                key={`${page}-${address}`}
                type="button"
                onClick={() => {
                  showPage(page);
                  setZoomed(false);
                }}
                className={cn("h-7 w-7 border border-nearly-black text-sm font-bold", page === view.page ? "bg-raspberry text-white" : "bg-raspberry/60 text-white/60")}
              >
                {page + 1}
              </button>
            ))}
          </div>
        )}
      </div>
    </Modal>
  );
}
