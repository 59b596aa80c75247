// What the changelog tab shows of the product web service's release notes, and how it reads their bodies.
import type { ChangelogEntry } from "@/store";

/** Releases published before this moment are left out. */
export const FIRST_SHOWN_RELEASE = Date.parse("2023-05-20T00:00:30Z");

/** An entry whose date cannot be read is shown. */
export function isShownRelease(entry: Pick<ChangelogEntry, "published_at">): boolean {
  const published = Date.parse(String(entry.published_at));
  return Number.isNaN(published) || published >= FIRST_SHOWN_RELEASE;
}

/** A pre-release tag such as "v2.1.0-beta.3" compared as "v2.1.0-3". */
export function normalizeReleaseTag(tag: string): string {
  return tag.replace(/-[^-.]*\.(\d+)/, "-$1");
}

/** Commit references such as "([abc123](https://…))" and issue references such as "[#12](https://…)". */
const COMMIT_REFERENCE = /\(\[\w+\]\(https?:\/\/[^)]*\)\)/g;
const ISSUE_REFERENCE = /\[#\d+\]\(https?:\/\/[^)]*\)/g;
const CONTRIBUTORS = "## Contributors";
// Bodies written on Windows break lines with CR LF; their blank lines end the section too.
const BLANK_LINE = /\r?\n\r?\n/g;

/** The body without its commit and issue references and without its contributors section. */
export function cleanReleaseBody(body: string): string {
  const text = body.replace(COMMIT_REFERENCE, "").replace(ISSUE_REFERENCE, "");
  const start = text.indexOf(CONTRIBUTORS);
  if (start === -1) return text;
  BLANK_LINE.lastIndex = start;
  const blank = BLANK_LINE.exec(text);
  return text.slice(0, start) + (blank ? text.slice(blank.index) : "");
}
