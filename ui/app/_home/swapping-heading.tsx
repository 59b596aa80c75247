"use client";
import { useState } from "react";
import { cn } from "@/kit/cn";

const ENTER = "animate-in fade-in-0 zoom-in-[0.96]";
const LEAVE = "animate-out fade-out-0 zoom-out-[0.96] fill-mode-forwards";

/**
 * A heading that fades and shrinks out when `id` changes and then brings the new text in (0.2 s each,
 * easing out); a new text under the same id (another language) takes its place at once.
 */
export function SwappingHeading({ id, text, className }: { id: string; text: string; className?: string }) {
  const [shown, setShown] = useState({ id, text });
  const leaving = shown.id !== id;
  return (
    <h1
      key={shown.id}
      className={cn("duration-200 ease-out", leaving ? LEAVE : ENTER, className)}
      onAnimationEnd={() => {
        if (leaving) setShown({ id, text });
      }}
    >
      {leaving ? shown.text : text}
    </h1>
  );
}
