"use client";
import { useEffect, useState } from "react";
import Markdown from "react-markdown";
import remarkGemoji from "remark-gemoji";
import remarkGfm from "remark-gfm";
import { app, hasHostBridge } from "@/host";
import { cn } from "@/kit";
import { useAppStore, useTranslator } from "@/app-store";
import { type ChangelogEntry } from "@/store";
import { recordUIError } from "../_errors/report";
import { remarkInertChangelog } from "./changelog-markdown-tree";
import { cleanReleaseBody, isShownRelease, normalizeReleaseTag } from "./changelog-rules";
import { SettingsCard } from "./settings-card";

const REMARK_PLUGINS = [remarkGfm, remarkGemoji, remarkInertChangelog];
// Kept out again after rendering: footnote references become in-page links there.
const NEVER_RENDERED = ["a", "img"];

/** A release body as inert Markdown: its elements take the page's base styles. */
export function ReleaseBody({ body }: { body: string }) {
  return (
    <Markdown remarkPlugins={REMARK_PLUGINS} disallowedElements={NEVER_RENDERED} unwrapDisallowed>
      {cleanReleaseBody(body)}
    </Markdown>
  );
}

function ReleaseEntry({ entry, runningVersion }: { entry: ChangelogEntry; runningVersion: string }) {
  const tag = String(entry.tag_name ?? "");
  const running = runningVersion !== "" && normalizeReleaseTag(tag) === runningVersion;
  return (
    <article className="flex flex-col gap-2 border-thin border-nearly-black bg-h-night-skye p-4">
      <div className="flex items-center justify-between gap-4">
        <h3 className="text-xl font-bold">{String(entry.name ?? "")}</h3>
        <span
          data-running={running || undefined}
          className={cn("shrink-0 rounded-full px-3 py-0.5 text-sm font-semibold", running ? "bg-raspberry text-white" : "bg-ocean-blue/70 text-zinc-200")}
        >
          {tag}
        </span>
      </div>
      <ReleaseBody body={typeof entry.body === "string" ? entry.body : ""} />
    </article>
  );
}

/** The Changelog tab: the product web service's release notes as the settings load fetched them. */
export function ChangelogMarkdown() {
  const t = useTranslator();
  const changelogs = useAppStore((state) => state.changelogs);
  const [runningVersion, setRunningVersion] = useState("");

  useEffect(() => {
    if (!hasHostBridge()) return;
    let current = true;
    app
      .getVersion()
      .then((version) => current && setRunningVersion(`v${version}`))
      .catch((error: unknown) => recordUIError("[ChangelogMarkdown] [getVersion] → Couldn't read the application version", error));
    return () => {
      current = false;
    };
  }, []);

  return (
    <SettingsCard title={t("settings.changelog")}>
      {changelogs.filter(isShownRelease).map((entry, index) => (
        <ReleaseEntry key={`${entry.tag_name}-${index}`} entry={entry} runningVersion={runningVersion} />
      ))}
    </SettingsCard>
  );
}
