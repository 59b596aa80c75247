import { cn } from "@/kit";
import type { CSSProperties } from "react";

/** The triangle of the backdrops: a 120 × 100 box with a black outline. */
export function Triangle({ fill, className, style }: { fill: string; className?: string; style?: CSSProperties }) {
  return (
    <svg viewBox="0 0 120 100" width={120} height={100} className={cn("absolute", className)} style={style}>
      <path d="M60 3L117 97H3L60 3Z" fill={fill} stroke="black" strokeWidth={6} strokeLinejoin="round" />
    </svg>
  );
}
