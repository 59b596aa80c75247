"use client";
import { X } from "lucide-react";
import { Button } from "@/kit";
import { useTips } from "@/store/providers";
import { useTranslator } from "@/store/use-app-store";

export interface ArtTipProps {
  id: string;
  /** The key of the text under "project.views.art.". */
  textKey: string;
  /** Whether the tip also offers "Show me". */
  showMe?: boolean;
}

/** A "Did you know?" box beside a slot; once closed it stays closed. */
export function ArtTip({ id, textKey, showMe = false }: ArtTipProps) {
  const t = useTranslator();
  const { showTip, markTipAsSeen } = useTips();
  if (!showTip(id)) return null;
  return (
    <aside data-tip={id} className="relative w-full border-thin border-nearly-black bg-yolk-yellow p-4 pr-10 text-nearly-black lg:w-64 lg:shrink-0">
      <button type="button" aria-label={t("project.views.art.closeTip")} className="absolute right-2 top-2 rounded p-1 hover:bg-black/10" onClick={() => markTipAsSeen(id)}>
        <X size={16} />
      </button>
      <h3 className="mb-1 font-bold">{t("project.didYouKnow")}</h3>
      <p className="text-sm leading-snug">{t(`project.views.art.${textKey}`)}</p>
      {showMe && (
        <Button variant="night-skye" size="sm" className="mt-3 text-white" onClick={() => markTipAsSeen(id)}>
          {t("project.showMe")}
        </Button>
      )}
    </aside>
  );
}
