"use client";
import { useEffect, useRef } from "react";
import { cn } from "@/kit/cn";
import { startDrift, type Drift } from "./drift";

interface Shape extends Drift {
  shown: "wide" | "narrow" | "always";
  place: React.CSSProperties;
  width: number;
  height: number;
  fill: string;
  turn?: number;
  kind?: "circle" | "triangle";
}

const SHAPES: Shape[] = [
  { shown: "wide", place: { top: "5%", left: "10%" }, width: 160, height: 224, fill: "#74008E", turn: -15, x: 6, y: -6, period: 4 },
  { shown: "wide", place: { bottom: "15%", left: "8%" }, width: 288, height: 288, fill: "#D7B900", turn: -15, x: -6, y: 6, period: 5 },
  { shown: "wide", place: { bottom: "20%", right: "10%" }, width: 224, height: 224, fill: "#D7B900", turn: 0, x: 6, y: -6, period: 4.5 },
  { shown: "wide", place: { bottom: "10%", left: "45%" }, width: 160, height: 160, fill: "#C60077", turn: 45, x: -4.5, y: 4.5, period: 3.5 },
  { shown: "wide", place: { top: "15%", right: "5%" }, width: 256, height: 288, fill: "#C60077", turn: -15, x: 4.5, y: -4.5, period: 4 },
  { shown: "wide", place: { top: "-17%", left: "calc(50% - 160px)" }, width: 320, height: 320, fill: "#55B0D4", kind: "circle", x: 8, y: 8, period: 6 },
  { shown: "always", place: { top: "2%", right: "15%" }, width: 120, height: 100, fill: "#1E3A8A", kind: "triangle", x: -6, y: 6, period: 4 },
  { shown: "narrow", place: { top: "5%", left: "8%" }, width: 160, height: 224, fill: "#74008E", turn: -15, x: 6, y: -6, period: 4 },
  { shown: "narrow", place: { bottom: "10%", left: "2%" }, width: 240, height: 240, fill: "#D7B900", turn: -15, x: -6, y: 6, period: 5 },
  { shown: "narrow", place: { bottom: "5%", right: "4%" }, width: 224, height: 224, fill: "#D7B900", turn: 15, x: 6, y: -6, period: 4.5 },
  { shown: "narrow", place: { bottom: "1%", left: "45%" }, width: 96, height: 96, fill: "#C60077", turn: 45, x: -4.5, y: 4.5, period: 3.5 },
  { shown: "narrow", place: { top: "15%", right: "5%" }, width: 208, height: 208, fill: "#C60077", turn: -15, x: 4.5, y: -4.5, period: 4 },
  { shown: "narrow", place: { top: "-25%", left: "calc(50% - 160px)" }, width: 320, height: 320, fill: "#55B0D4", kind: "circle", x: 8, y: 8, period: 6 },
];

const SHOWN_CLASS = { wide: "hidden 2xl:block", narrow: "block 2xl:hidden", always: "block" } as const;

function DriftingShape({ shape }: { shape: Shape }) {
  const style: React.CSSProperties = { ...shape.place, width: shape.width, height: shape.height, rotate: shape.turn ? `${shape.turn}deg` : undefined };
  if (shape.kind === "triangle") {
    return (
      <svg viewBox="0 0 120 100" className={cn("absolute", SHOWN_CLASS[shape.shown])} style={style}>
        <path d="M60 3L117 97H3L60 3Z" fill={shape.fill} stroke="black" strokeWidth={6} strokeLinejoin="round" />
      </svg>
    );
  }
  return (
    <div className={cn("absolute border-[6px] border-black", shape.kind === "circle" && "rounded-full", SHOWN_CLASS[shape.shown])} style={{ ...style, background: shape.fill }} />
  );
}

/** The shapes drift while `animated`; switched off, each travels back to rest from wherever it was. */
function useDrift(animated: boolean) {
  const layer = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const shapes = [...(layer.current?.children ?? [])].map((element, index) => ({ element: element as HTMLElement | SVGElement, drift: SHAPES[index] }));
    if (animated) return startDrift(shapes);
    for (const { element } of shapes) {
      const from = element.style.translate;
      if (!from || from === "0px 0px") continue;
      element.style.translate = "";
      element.animate?.([{ translate: from }, { translate: "0px 0px" }], { duration: 300, easing: "ease-out" });
    }
  }, [animated]);
  return layer;
}

/** The thirteen shapes behind the home page; they drift while the animated layout is on. */
export function BackgroundShapes({ animated }: { animated: boolean }) {
  const layer = useDrift(animated);
  return (
    <div ref={layer} className="pointer-events-none absolute inset-0 overflow-hidden" aria-hidden>
      {SHAPES.map((shape, index) => (
        <DriftingShape key={index} shape={shape} />
      ))}
    </div>
  );
}
