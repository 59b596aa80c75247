"use client";
import { useAppStore, useTranslator } from "@/app-store";
import { ProjectAuthorsSelectedType } from "@/store";
import { SlidingTabs } from "./sliding-tabs";
import { TagsInput } from "./tags-input";

const MODES = [
  { mode: ProjectAuthorsSelectedType.OVERRIDE, label: "settings.override", info: "settings.overrideAuthorInfo" },
  { mode: ProjectAuthorsSelectedType.MERGE, label: "settings.merge", info: "settings.mergeAuthorInfo" },
  { mode: ProjectAuthorsSelectedType.KEEP, label: "settings.keep", info: "settings.keepAuthorInfo" },
] as const;

/** The authors written into every pack manifest, and how they meet a manifest's own. */
export function AuthorsCard() {
  const t = useTranslator();
  const authors = useAppStore((state) => state.projectMetadataAuthors);
  const mode = useAppStore((state) => state.projectMetadataAuthorsSelectedType);
  const changeProjectAuthors = useAppStore((state) => state.changeProjectAuthors);
  const setProjectAuthorsSelectedType = useAppStore((state) => state.setProjectAuthorsSelectedType);
  const active = MODES.find((entry) => entry.mode === mode) ?? MODES[0];

  return (
    <div className="flex flex-col gap-3">
      <h3 className="text-lg font-bold">{t("settings.projectAuthors")}</h3>
      <TagsInput value={authors} onValueChange={changeProjectAuthors} placeholder={t("settings.addAuthor")} className="max-w-sm border-thin border-nearly-black bg-h-night-skye" />
      <SlidingTabs
        slideId="settings-author-mode"
        tabs={MODES.map((entry) => ({ value: entry.mode, label: t(entry.label) }))}
        active={active.mode}
        onChange={setProjectAuthorsSelectedType}
        className="max-w-sm"
      />
      <p className="max-w-sm text-sm text-zinc-400">{t(active.info)}</p>
    </div>
  );
}
